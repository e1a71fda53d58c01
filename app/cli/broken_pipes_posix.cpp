/*
 * Installs an empty SIGPIPE handler, so that writing to a pipe without a reader returns an error
 * instead of ending the process.
 */
#include <csignal>

#include "app/cli/standard_output.h"

namespace kelvara::cli {
namespace {

void onBrokenPipe(int) {}

}  // namespace

void catchBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = onBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace kelvara::cli
