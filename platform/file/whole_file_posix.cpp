#include "platform/file/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

WholeFile failed(WholeFile::Problem problem, int error = 0) {
    WholeFile file;
    file.problem = problem;
    file.error = error;
    return file;
}

// A FIFO or a device is refused before it is opened: opening a FIFO
// blocks until a writer comes, and opening a device may act on it. The
// open itself never waits either, in case the name was given to another
// kind of file in between, which fstat then tells.
WholeFile::Problem kindProblem(const struct stat& info) {
    if (S_ISREG(info.st_mode)) {
        return WholeFile::Problem::None;
    }
    return S_ISDIR(info.st_mode) ? WholeFile::Problem::Folder : WholeFile::Problem::NotRegular;
}

}  // namespace

WholeFile readWholeFile(const std::string& path, std::size_t limit) {
    using Problem = WholeFile::Problem;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return failed(Problem::System, errno);
    }
    if (const Problem problem = kindProblem(info); problem != Problem::None) {
        return failed(problem);
    }
    const Descriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (descriptor.get() < 0) {
        return failed(Problem::System, errno);
    }
    if (::fstat(descriptor.get(), &info) != 0) {
        return failed(Problem::System, errno);
    }
    if (const Problem problem = kindProblem(info); problem != Problem::None) {
        return failed(problem);
    }
    // The size read from the file itself, not from fstat: a file that grows
    // or shrinks meanwhile is read as it is.
    WholeFile file;
    std::array<std::uint8_t, 16384> chunk{};
    for (;;) {
        const ssize_t got = ::read(descriptor.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed(Problem::System, errno);
        }
        if (got == 0) {
            return file;
        }
        if (file.bytes.size() + static_cast<std::size_t>(got) > limit) {
            return failed(Problem::TooLarge);
        }
        file.bytes.insert(file.bytes.end(), chunk.begin(), chunk.begin() + got);
    }
}
