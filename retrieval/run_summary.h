// What a run comes to, in one line: how many programs were saved of how
// many asked, which were not saved, and which the run did not reach. The
// command line ends a run with it on standard error, the dialog shows it
// under the status group.
#pragma once

#include <cstdint>
#include <string>

#include "retrieval/retrieval_run.h"

namespace kelvara::retrieval {

// "saved 18 of 20 programs; not saved: 4, 9"; "saved 3 of 20 programs; not
// reached: 4-20" after a stop; "saved 0 of 3 programs; not reached: 1-3"
// when a run that opened its ports ended before its first program (a
// destination refused, a stop in the flush). Empty when it ended before
// (a rejected argument, a port refused).
std::string retrievalSummary(const RunOutcome& outcome, std::uint32_t startProgram);

// The same for a comparison with a backup folder: "compared 20 programs: 16
// the same; differ: 4, 9; no file: 12; bad file: 13; not read: 15". Empty
// as above.
std::string comparisonSummary(const RunOutcome& outcome, std::uint32_t startProgram);

}  // namespace kelvara::retrieval
