#include "ui/go_command.h"

#include <utility>

#include "retrieval/retrieval_run.h"
#include "ui/dialog_front_end.h"

namespace kelvara::ui {
namespace {

// Go runs the retrieval over the dialog; tests may put another command in
// its place.
GoCommand& current() {
    static GoCommand command = [](DialogFrontEnd& frontEnd) {
        return retrieval::runRetrieval(frontEnd);
    };
    return command;
}

}  // namespace

GoCommand setGoCommand(GoCommand command) {
    return std::exchange(current(), std::move(command));
}

const GoCommand& goCommand() {
    return current();
}

}  // namespace kelvara::ui
