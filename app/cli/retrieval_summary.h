// The line that ends a run on standard error: how many programs were saved
// of how many asked, which were not saved, and which the run did not reach.
#pragma once

#include <cstdint>
#include <string>

#include "retrieval/retrieval_run.h"

namespace kelvara::cli {

// "saved 18 of 20 programs; not saved: 4, 9"; "saved 3 of 20 programs; not
// reached: 4-20" after a stop. Empty when the run ended before its first
// program (a rejected argument, a port or a destination refused).
std::string retrievalSummary(const retrieval::RunOutcome& outcome, std::uint32_t startProgram);

// The same for a comparison with a backup folder: "compared 20 programs: 17
// the same; differ: 4, 9; no file: 12; not read: 15". Empty as above.
std::string comparisonSummary(const retrieval::RunOutcome& outcome, std::uint32_t startProgram);

}  // namespace kelvara::cli
