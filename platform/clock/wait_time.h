// The time a wait gives the other end, on the current clock. A stall of this
// process is not the other end's silence: once the clock has seen the
// process stand still (Clock::stallCount), the wait's whole time counts
// again from that moment, so that what arrived meanwhile is taken and the
// other end gets its full time from when the process runs again.
#pragma once

#include <cstdint>

namespace kelvara::platform {

class WaitTime {
  public:
    explicit WaitTime(std::uint32_t ms);

    // Milliseconds left, 0 once the time is up.
    std::uint32_t remaining();

  private:
    std::uint32_t ms_;
    std::uint32_t start_;
    std::uint32_t stalls_;
};

}  // namespace kelvara::platform
