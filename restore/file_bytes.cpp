#include "restore/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "restore/send_texts.h"

namespace kelvara::restore {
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

// A FIFO or a device is refused before it is opened: opening a FIFO
// blocks until a writer comes, and opening a device may act on it. The
// open itself never waits either, in case the name was given to another
// kind of file in between, which fstat then tells.
std::optional<std::string> notARegularFile(const struct stat& info) {
    if (S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::size_t limit,
                                                       std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (const auto problem = notARegularFile(info)) {
        error = *problem;
        return std::nullopt;
    }
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (::fstat(file.get(), &info) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (const auto problem = notARegularFile(info)) {
        error = *problem;
        return std::nullopt;
    }
    // The size read from the file itself, not from fstat: a file that grows
    // or shrinks meanwhile is read as it is.
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 16384> chunk{};
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            error = texts::fileTooLarge(limit);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
}

}  // namespace kelvara::restore
