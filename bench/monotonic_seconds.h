// One clock for the benchmark's programs that record times of the same run
// from different processes: seconds of the monotonic clock (CLOCK_MONOTONIC
// on Linux), comparable across processes on one machine.
#pragma once

#include <chrono>

namespace kelvara::bench {

inline double monotonicSeconds(
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now()) {
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

}  // namespace kelvara::bench
