// The console's stop events on Windows: Ctrl+C and Ctrl+Break stop the run
// as SIGINT does elsewhere (a second one ends the program at once), and the
// console's closing, after which Windows ends the process as soon as the
// handler returns, ends it once the file in hand is in place. The handler
// runs on a thread of its own, so it may wait for that file.
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "app/cli/progress_line.h"
#include "app/cli/stop_signals.h"
#include "platform/file/safe_replace.h"

namespace kelvara::cli {
namespace {

std::atomic<int> stopSignals{0};

[[noreturn]] void endAtOnce() {
    platform::abandonReplacement();
    endProgressAtOnce();
    std::_Exit(kExitStopped);
}

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (stopSignals.exchange(1) != 0) {
                endAtOnce();
            }
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            stopSignals.store(1);
            endAtOnce();
        default:
            return FALSE;
    }
}

}  // namespace

void installStopSignals() {
    // A program started with Ctrl+C ignored (a parent that ignores it
    // passes that on, as a new process group does) heeds it all the same,
    // as the handlers elsewhere replace an ignored SIGINT.
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool stopSignalled() {
    return stopSignals.load() != 0;
}

}  // namespace kelvara::cli
