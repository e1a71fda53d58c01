// What a JACK client sees of data that may have been lost, counted since the
// driver was made. Written by JACK's threads (the process thread, the
// notification thread) and read by anyone: atomics only.
#pragma once

#include <atomic>
#include <cstdint>

namespace kelvara::midi::jack {

struct LossCounts {
    std::uint64_t xruns = 0;               // JACK's xrun callback: some client missed its cycle
    std::uint64_t missedCycles = 0;        // cycles the input client was not run for
    std::uint64_t outputMissedCycles = 0;  // cycles the output client was not run for
    std::uint64_t droppedEvents = 0;       // input events not kept: the ring was full, or too large
    std::uint64_t lostEvents = 0;          // events JACK could not put into the input buffer
    std::uint64_t shutdowns = 0;           // the server went away
    // Cycles our clients were not run for on a server that waits for a
    // late client instead of going on without it (PipeWire's JACK): the
    // graph's cycle stretched, and nobody's events were dropped for it.
    std::uint64_t stretchedCycles = 0;

    bool operator==(const LossCounts&) const = default;
};

struct LossCounters {
    std::atomic<std::uint64_t> xruns{0};
    std::atomic<std::uint64_t> missedCycles{0};
    std::atomic<std::uint64_t> outputMissedCycles{0};
    std::atomic<std::uint64_t> droppedEvents{0};
    std::atomic<std::uint64_t> lostEvents{0};
    std::atomic<std::uint64_t> shutdowns{0};
    std::atomic<std::uint64_t> stretchedCycles{0};

    LossCounts snapshot() const {
        return {xruns.load(),          missedCycles.load(), outputMissedCycles.load(),
                droppedEvents.load(),  lostEvents.load(),   shutdowns.load(),
                stretchedCycles.load()};
    }
};

}  // namespace kelvara::midi::jack
