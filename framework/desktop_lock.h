#pragma once
// The desktop's word that the user has left: the session locked (logind's
// Lock signal for this session, on the system bus, and any login manager's on
// the session bus) or a screen saver come on (ActiveChanged(true) of
// org.freedesktop.ScreenSaver and org.gnome.ScreenSaver on the session bus).
// Without a bus nothing is heard, and nothing fails.

#include <functional>
#include <memory>

class DesktopLockSignals;

class TDesktopLockWatch {
public:
    // `locked` runs on the window thread each time one of them is heard.
    explicit TDesktopLockWatch(std::function<void()> locked);
    ~TDesktopLockWatch();
    TDesktopLockWatch(const TDesktopLockWatch&) = delete;
    TDesktopLockWatch& operator=(const TDesktopLockWatch&) = delete;

private:
    std::unique_ptr<DesktopLockSignals> Signals;
};
