// Where one run's wall time goes, phase by phase, as far as it can be seen
// from outside the program: the process's start and end (kelvara-bench-run),
// its status lines and when they came, and when its JACK clients came,
// connected and went (kelvara-bench-jack-watch). The phases follow each
// other without gaps, so that they add up to the wall time.
#pragma once

#include <optional>
#include <vector>

#include "bench/jack_events.h"
#include "bench/run_record.h"
#include "bench/timeline.h"

namespace kelvara::bench {

struct RunPhases {
    std::optional<double> toFirstClient;        // process start to its first JACK client
    std::optional<double> openingPorts;         // first client to "Flushing input buffer..."
    std::optional<double> afterLastConnection;  //   of which after the last connection
    std::optional<double> startUp;              // process start to "Flushing input buffer..."
    double flush = 0;                           // to the first "Retrieving data for program #"
    double programs = 0;                        // first request to the last status line
    double programsWire = 0;                    // the programs' bytes on the cable
    std::optional<double> closing;              // last status line to its last client gone
    std::optional<double> exit;                 // last client gone to the process reaped
    double afterLastLine = 0;                   // closing and exit together
    double wall = 0;
};

RunPhases phasesOf(const RunRecord& run, const Timeline& timeline, const PortMoments& ports);

// One program's time beyond its wire time, and the parts of it that the
// status lines bound; each part is empty where its lines are missing.
struct ProgramPhases {
    double beyondWire = 0;            // of the last attempt, when the program was asked for again
    std::optional<double> toDump;     // request to dump in, beyond the wire until the dump
    std::optional<double> toPacket;   // dump in to last block in, beyond the packet's wire
    std::optional<double> fileWrite;  // "Writing program data ..." to "Program data saved ..."
    std::optional<double> toNext;     // saved to the next program's request
};

ProgramPhases phasesOf(const ProgramTiming& program);

}  // namespace kelvara::bench
