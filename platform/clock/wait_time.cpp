/*
 * Counts a wait down by tick differences, starting over whenever the stall count differs from the
 * one last seen.
 */
#include "platform/clock/wait_time.h"

#include "platform/clock/clock.h"

namespace kelvara::platform {

WaitTime::WaitTime(std::uint32_t ms)
    : ms_(ms), start_(clock().tickCount()), stalls_(clock().stallCount()) {}

std::uint32_t WaitTime::remaining() {
    Clock& current = clock();
    const std::uint32_t stalls = current.stallCount();
    if (stalls != stalls_) {
        stalls_ = stalls;
        start_ = current.tickCount();
    }
    // Unsigned subtraction: from 0xFFFFFFF0 to 0x10 gives 32.
    const std::uint32_t elapsed = current.tickCount() - start_;  // across a wrap too
    return elapsed >= ms_ ? 0 : ms_ - elapsed;
}

}  // namespace kelvara::platform
