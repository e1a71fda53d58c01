// On Windows a program started without a console or with a standard handle
// closed has C runtime descriptors 0 to 2 that are not open; the same rule
// as elsewhere: NUL goes on each, so that no file the program opens later
// takes their numbers.
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdlib>

#include "platform/file/standard_streams.h"

namespace {

// -1: no handle; -2: a program started without a console has none for
// its standard streams.
bool isClosed(int descriptor) {
    const std::intptr_t handle = ::_get_osfhandle(descriptor);
    return handle == -1 || handle == -2;
}

}  // namespace

void openClosedStandardStreams() noexcept {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (!isClosed(descriptor))
            continue;
        const int opened = ::_open("NUL", descriptor == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened == descriptor)
            continue;
        if (opened >= 0 && ::_dup2(opened, descriptor) == 0) {
            ::_close(opened);
            continue;
        }
        std::_Exit(EXIT_FAILURE);
    }
}
