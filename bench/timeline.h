// A run's course as its status lines tell it: when the flush began, and for
// each program when it began, when its dump was in, when the packet wait
// began, when its file was being written and when it was saved.
//
// A program's time runs from its "Retrieving data for program #N" to the
// next program's; the last program's ends at its last status line.
#pragma once

#include <optional>
#include <vector>

#include "bench/program_wire.h"
#include "bench/run_record.h"

namespace kelvara::bench {

struct ProgramTiming {
    int number = 0;
    double start = 0;
    double end = 0;
    std::optional<double> dumpIn;      // "Data returned from MIDI device!"
    std::optional<double> packetWait;  // "Waiting for user algorithm data packet..."
    std::optional<double> writing;     // "Writing program data to file: ..."
    std::optional<double> saved;       // "Program data saved to ..."
    bool last = false;                 // no program followed it
    ProgramWire wire;
    int retries = 0;  // "Retrying program #N: MIDI data lost": asked for again
    // From its start to its last "Retrying ...": the attempts thrown away.
    double retriedSeconds = 0;

    double seconds() const { return end - start; }
    double beyondWire() const { return seconds() - wireSeconds(wire.total()); }
    // The same for its last attempt alone, which is what a run without
    // the loss would have taken: like with like against a run that lost
    // nothing, or one (the floor's) that saved what it got.
    double lastAttemptBeyondWire() const { return beyondWire() - retriedSeconds; }
};

struct Timeline {
    std::optional<double> flushStart;  // "Flushing input buffer..."
    std::vector<ProgramTiming> programs;
    double lastLine = 0;

    double loopSeconds() const {
        return programs.empty() ? 0 : programs.back().end - programs.front().start;
    }
    double flushSeconds() const {
        return flushStart && !programs.empty() ? programs.front().start - *flushStart : 0;
    }
    std::size_t savedCount() const;
    int retries() const;
    double retriedSeconds() const;  // of all programs' attempts thrown away
};

Timeline timelineOf(const RunRecord& run);

}  // namespace kelvara::bench
