// What the Go button runs: the retrieval run, unless a test replaced it.
#pragma once

#include "retrieval/retrieval_run.h"

#include <functional>

namespace kelvara::ui {

class DialogFrontEnd;

// How the run ended, for the line that sums it up.
using GoCommand = std::function<retrieval::RunOutcome(DialogFrontEnd&)>;

// Replaces the command and returns the previous one.
GoCommand setGoCommand(GoCommand command);
const GoCommand& goCommand();

}  // namespace kelvara::ui
