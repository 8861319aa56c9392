#pragma once
// The D-Bus receiver behind TDesktopLockWatch: Qt delivers bus signals to
// slots only, so this is the framework's one object with slots of its own.

#include <QDBusConnection>
#include <QObject>
#include <functional>

class DesktopLockSignals : public QObject {
    Q_OBJECT

public:
    explicit DesktopLockSignals(std::function<void()> locked);

public slots:
    void SessionLocked();
    void ScreenSaverChanged(bool active);

private:
    void Listen(QDBusConnection bus, const QString& service, const QString& path);

    std::function<void()> Locked;
};
