// What a run comes to, in one line: how many programs were saved of how
// many asked, which were not saved, and which the run did not reach. The
// command line ends a run with it on standard error, the dialog shows it
// under the status group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "retrieval/retrieval_run.h"
#include "retrieval/run_inputs.h"

namespace kelvara::retrieval {

// "saved 18 of 20 programs; not saved: 4, 9"; "saved 3 of 20 programs; not
// reached: 4-20" after a stop; "saved 0 of 3 programs; not reached: 1-3"
// when a run that opened its ports ended before its first program (a
// destination refused, a stop in the flush). Empty when it ended before
// (a rejected argument, a port refused). `inputs`: the run's, for the
// programs it asked for.
std::string retrievalSummary(const RunOutcome& outcome, const RunInputs& inputs);

// The same for a comparison with a backup folder: "compared 20 programs: 16
// the same; differ: 4, 9; no file: 12; bad file: 13; not read: 15". Empty
// as above.
std::string comparisonSummary(const RunOutcome& outcome, const RunInputs& inputs);

// A program the summary names as not saved, and why, in a line that names
// it ("Program #2: Invalid data received.").
struct NotSavedProgram {
    std::uint16_t program;
    std::string why;
};

// Those programs, in the order asked: the ones the run handled without
// saving them, and the one in hand when a file error or an allocation
// failure ended the run.
std::vector<NotSavedProgram> notSavedPrograms(const RunOutcome& outcome, const RunInputs& inputs);

}  // namespace kelvara::retrieval
