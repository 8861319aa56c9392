// Stands in for the desktop on a session bus of a test's own: takes the name
// of a login manager or a screen saver and sends the signal it sends when the
// user leaves, then ends.
//   fake_desktop_lock login1               Lock on a session object
//   fake_desktop_lock freedesktop [off]    org.freedesktop.ScreenSaver ActiveChanged(true|false)
//   fake_desktop_lock gnome [off]          org.gnome.ScreenSaver ActiveChanged(true|false)

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

struct TFakeSignal {
    const char* Name;
    const char* Service;
    const char* Path;
    const char* Interface;
    const char* Member;
    bool TakesActive;
};

// clang-format off
constexpr TFakeSignal Signals[] = {
    {"login1", "org.freedesktop.login1", "/org/freedesktop/login1/session/_32",
     "org.freedesktop.login1.Session", "Lock", false},
    {"freedesktop", "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
     "org.freedesktop.ScreenSaver", "ActiveChanged", true},
    {"gnome", "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver",
     "org.gnome.ScreenSaver", "ActiveChanged", true},
};
// clang-format on

// Long enough for a listener to learn who owns the name first.
constexpr unsigned long OwnerSettleMilliseconds = 200;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const TFakeSignal* chosen = nullptr;
    for (const TFakeSignal& fake : Signals) {
        if (argc >= 2 && std::strcmp(argv[1], fake.Name) == 0) {
            chosen = &fake;
        }
    }
    if (chosen == nullptr) {
        std::fputs("usage: fake_desktop_lock login1|freedesktop|gnome [off]\n", stderr);
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.registerService(QString::fromLatin1(chosen->Service))) {
        std::fprintf(stderr, "fake_desktop_lock: no session bus, or %s is taken\n",
                     chosen->Service);
        return 1;
    }
    QThread::msleep(OwnerSettleMilliseconds);
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(chosen->Path),
                                                     QString::fromLatin1(chosen->Interface),
                                                     QString::fromLatin1(chosen->Member));
    if (chosen->TakesActive) {
        signal << !(argc >= 3 && std::strcmp(argv[2], "off") == 0);
    }
    if (!bus.send(signal)) {
        return 1;
    }
    // A call answered after the signal: the bus has it by then.
    bus.interface()->isServiceRegistered(QString::fromLatin1(chosen->Service));
    return 0;
}
