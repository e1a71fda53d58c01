// Windows has no signals that end a process in the middle of a step: a
// console's Ctrl+C, Ctrl+Break and closing reach the program on a thread of
// their own (app/cli's stop handler), which may wait. So a hold is a lock:
// the handler that ends the process takes it (abandonReplacement) and
// waits for the file in hand to be in place.
#include "platform/file/held_signals.h"

#include "platform/file/replacement_hold.h"

namespace kelvara::platform {

HeldSignals::HeldSignals() {
    outermost_ = beginReplacementHold();
}

HeldSignals::~HeldSignals() {
    if (outermost_) {
        endReplacementHold();
    }
}

StandingSignalHold::StandingSignalHold() = default;
StandingSignalHold::~StandingSignalHold() = default;

void blockCatchableSignalsInThisThread() {}

}  // namespace kelvara::platform
