// What the Go button runs: the retrieval run, unless a test replaced it.
#pragma once

#include <functional>

class DialogFrontEnd;

namespace kelvara::ui {

using GoCommand = std::function<void(DialogFrontEnd&)>;

// Replaces the command and returns the previous one.
GoCommand setGoCommand(GoCommand command);
const GoCommand& goCommand();

}  // namespace kelvara::ui
