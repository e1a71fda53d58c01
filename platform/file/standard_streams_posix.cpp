#include "platform/file/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool isClosed(int descriptor) {
    return ::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

void openClosedStandardStreams() noexcept {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (!isClosed(descriptor))
            continue;
        // The lowest free number: this one, as those below it are open by now.
        const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened == descriptor)
            continue;
        if (opened >= 0 && ::dup2(opened, descriptor) == descriptor) {
            ::close(opened);
            continue;
        }
        std::_Exit(EXIT_FAILURE);
    }
}
