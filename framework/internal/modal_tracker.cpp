#include "internal/modal_tracker.h"

#include <QTimer>

namespace {

int ModalDepth = 0;
std::function<void()> AllEndedHook;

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
    if (ModalDepth == 0 && AllEndedHook) {
        QTimer::singleShot(0, [] {
            if (ModalDepth == 0 && AllEndedHook) {
                AllEndedHook();
            }
        });
    }
}

void SetAllEndedHook(std::function<void()> hook) {
    AllEndedHook = std::move(hook);
}

} // namespace ModalTracker
