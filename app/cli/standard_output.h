// Standard output is written through a buffer, so a write that fails (a
// full disk, /dev/full) may show only when the buffer goes out, at the
// latest at exit. As GNU's programs do, a program whose standard output
// failed says "write error" on standard error and ends with status 1: a
// help text, a port listing or a status line that never arrived is no
// success.
#pragma once

namespace kelvara::cli {

inline constexpr int kExitWriteError = 1;

// Flushes standard output; `status` when everything written to it went
// out, else kExitWriteError once the error has been said.
int finishStandardOutput(int status);

}  // namespace kelvara::cli
