#include "app/cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cli/diagnostic.h"

namespace kelvara::cli {
namespace {

bool writeErrorSaid = false;

}  // namespace

void reportWriteError(int reason) {
    if (writeErrorSaid) {
        return;
    }
    writeErrorSaid = true;
    printDiagnostic(stderr, reason != 0 ? std::string("write error: ") + std::strerror(reason)
                                        : std::string("write error"));
}

int finishStandardOutput(int status) {
    errno = 0;
    // The error flag stays set from any earlier write that failed, whose
    // reason is gone by now: then the line says no more than "write error".
    const bool flushed = std::fflush(stdout) == 0;
    const int reason = flushed ? 0 : errno;
    if (flushed && std::ferror(stdout) == 0 && !writeErrorSaid) {
        return status;
    }
    reportWriteError(reason);
    return kExitWriteError;
}

}  // namespace kelvara::cli
