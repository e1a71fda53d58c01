// Standard output is written through a buffer, so a write that fails (a
// full disk, /dev/full, a pipe whose reader has gone) may show only when the
// buffer goes out, at the latest at exit. As GNU's programs do, a program
// whose standard output failed says "write error" on standard error, once,
// and ends with status 1: a help text, a port listing or a status line that
// never arrived is no success.
#pragma once

namespace kelvara::cli {

inline constexpr int kExitWriteError = 1;

// A write to a pipe that nobody reads any more fails (EPIPE) instead of
// ending the program with SIGPIPE, so that a run in the middle of an
// exchange with the device can finish the program in hand and say how it
// ended. The signal is caught, not ignored: a program started from this one
// gets its default back. Call once, first thing.
void catchBrokenPipes();

// Says "write error" with the system's reason (`reason`, an errno value; 0
// when it is not known) on standard error, the first time it is called;
// every later call, and finishStandardOutput(), add nothing.
void reportWriteError(int reason);

// Flushes standard output; `status` when everything written to it went
// out, else kExitWriteError once the error has been said.
int finishStandardOutput(int status);

}  // namespace kelvara::cli
