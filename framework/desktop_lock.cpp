/*
 * Listens on D-Bus for signs that the user has left and turns each into a call of one callback.
 * The constructor subscribes on the system bus for this process's own session, and on the session
 * bus for login managers and screen savers. The two slots then pass on what counts as a lock, so
 * one departure heard from several sources may run the callback more than once.
 */
#include "desktop_lock.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

#include "internal/desktop_lock_signals.h"

#include <unistd.h>

namespace {

const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const char* const ScreenSavers[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};

// The session object of this process; empty when logind does not know it.
QString OwnSessionPath(const QDBusConnection& system) {
    QDBusInterface manager(LoginService, QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), system);
    if (!manager.isValid()) {
        return {};
    }
    const QDBusReply<QDBusObjectPath> reply =
        manager.call(QStringLiteral("GetSessionByPID"), static_cast<quint32>(::getpid()));
    // An error reply gives an empty path, and the constructor then makes no subscription on the
    // system bus.
    return reply.isValid() ? reply.value().path() : QString();
}

} // namespace

DesktopLockSignals::DesktopLockSignals(std::function<void()> locked) : Locked(std::move(locked)) {
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        // Only this session's lock: another user's says nothing about this desk.
        if (const QString path = OwnSessionPath(system); !path.isEmpty()) {
            system.connect(LoginService, path, SessionInterface, QStringLiteral("Lock"), this,
                           SLOT(SessionLocked()));
        }
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // No logind there: whoever owns the name speaks for the session.
        session.connect(LoginService, QString(), SessionInterface, QStringLiteral("Lock"), this,
                        SLOT(SessionLocked()));
        for (const char* saver : ScreenSavers) {
            // The name serves as both service and interface, and the empty path matches whichever
            // object sends the signal.
            session.connect(QString::fromLatin1(saver), QString(), QString::fromLatin1(saver),
                            QStringLiteral("ActiveChanged"), this, SLOT(ScreenSaverChanged(bool)));
        }
    }
}

void DesktopLockSignals::SessionLocked() {
    Locked();
}

void DesktopLockSignals::ScreenSaverChanged(bool active) {
    // ActiveChanged(false) tells that the saver has gone off, which is no reason to lock.
    if (active) {
        Locked();
    }
}

TDesktopLockWatch::TDesktopLockWatch(std::function<void()> locked)
    : Signals(std::make_unique<DesktopLockSignals>(std::move(locked))) {}

// Defined here, where DesktopLockSignals is a complete type: the unique_ptr needs that to delete
// it.
TDesktopLockWatch::~TDesktopLockWatch() = default;
