#pragma once
// SIGTERM, SIGHUP and SIGINT delivered into the event loop: the handler only
// writes a byte to a pipe; the loop reads it and runs onStop there.

#include <functional>

namespace StopSignals {

// Installs the handlers; the previous ones come back with Uninstall.
void Install(std::function<void()> onStop);
void Uninstall();

} // namespace StopSignals
