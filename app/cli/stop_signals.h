// Ctrl-C (SIGINT), SIGTERM and SIGHUP stop a command-line run the way Stop
// stops the dialog's: after the program or file in hand. A second one ends
// the program at once, with no temporary file left of a file being written.
#pragma once

namespace kelvara::cli {

inline constexpr int kExitStopped = 130;

// Installs the handlers; call once, before the run.
void installStopSignals();

// True once a stop signal came. A front end's pump passes it on to the run
// (the run clears its own flag when it starts, so a signal that comes
// before then is kept here).
bool stopSignalled();

}  // namespace kelvara::cli
