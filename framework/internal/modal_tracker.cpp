/*
 * Keeps one process-wide count of running modal loops and one hook; the hook is looked up again
 * when the timer fires, since it may have been replaced.
 */
#include "internal/modal_tracker.h"

#include <QTimer>

namespace {

int ModalDepth = 0;
std::function<void()> EndedHook;

} // namespace

namespace ModalTracker {

void Enter() {
    ++ModalDepth;
}
void Leave() {
    --ModalDepth;
}
int Depth() {
    return ModalDepth;
}

void Ended() {
    if (EndedHook) {
        QTimer::singleShot(0, [] {
            if (EndedHook) {
                EndedHook();
            }
        });
    }
}

void SetEndedHook(std::function<void()> hook) {
    EndedHook = std::move(hook);
}

} // namespace ModalTracker
