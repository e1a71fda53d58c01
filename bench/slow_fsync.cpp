// libkelvara-slow-fsync: an LD_PRELOAD shim that makes a destination slow to
// flush, as a USB stick or a network share is: every fsync and fdatasync
// does its work and then waits KELVARA_SLOW_FSYNC_MS milliseconds more
// (none when the variable is unset). scripts/bench --slow-fsync MS puts it
// under the runs.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

long extraMilliseconds() {
    static const long ms = [] {
        const char* value = std::getenv("KELVARA_SLOW_FSYNC_MS");
        return value != nullptr ? std::strtol(value, nullptr, 10) : 0L;
    }();
    return ms;
}

void waitExtra() {
    const long ms = extraMilliseconds();
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (ms > 0 && nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

using SyncCall = int (*)(int);

SyncCall next(const char* name) {
    return reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
}

int slowly(SyncCall call, int fd) {
    const int result = call(fd);
    const int error = errno;
    waitExtra();
    errno = error;
    return result;
}

}  // namespace

extern "C" int fsync(int fd) {
    static const SyncCall real = next("fsync");
    return slowly(real, fd);
}

extern "C" int fdatasync(int fd) {
    static const SyncCall real = next("fdatasync");
    return slowly(real, fd);
}
