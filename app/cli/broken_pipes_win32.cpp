// Windows has no SIGPIPE: a write to a pipe nobody reads fails (EPIPE,
// EINVAL) and the program goes on, as catchBrokenPipes makes it elsewhere.
#include "app/cli/standard_output.h"

namespace kelvara::cli {

void catchBrokenPipes() {}

}  // namespace kelvara::cli
