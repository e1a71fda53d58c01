/*
 * One process-wide mutex with a per-thread flag that makes nested holds harmless.
 */
#include "platform/file/replacement_hold.h"

#include <mutex>

namespace {

std::mutex& hold() {
    static std::mutex lock;
    return lock;
}

thread_local bool holding = false;

}  // namespace

bool beginReplacementHold() {
    if (holding) {
        return false;
    }
    hold().lock();
    holding = true;
    return true;
}

void endReplacementHold() {
    holding = false;
    hold().unlock();
}

void takeReplacementHoldForGood() {
    // Locking a std::mutex that this thread already owns is undefined behaviour.
    if (!holding) {
        hold().lock();  // never unlocked: the process is ending
    }
}
