#pragma once
// Counts the modal loops that are running (dialogs and message boxes), so a
// close request that arrives during one can wait until all have ended.

#include <functional>

namespace ModalTracker {

void Enter();
void Leave();
int Depth();
// Called after a modal window has ended and is gone.
void Ended();
// Run (from the event loop, never inside the ending code) after a modal
// window has ended, whether others are still open or not.
void SetEndedHook(std::function<void()> hook);

} // namespace ModalTracker
