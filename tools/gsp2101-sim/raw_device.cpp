#include "tools/gsp2101-sim/raw_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sound/asound.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>

namespace kelvara::sim {
namespace {

// Between two looks at the stop flag and the parent when nothing else
// wakes the loop.
constexpr std::uint64_t kIdleUs = 50'000;
// At cable speed an answer is written as it crosses, a few bytes at a
// time; an instant device writes whole messages.
constexpr std::size_t kCableWriteBytes = 16;
constexpr std::size_t kInstantWriteBytes = 65536;

}  // namespace

RawDevice::RawDevice(SimOptions options, std::string logPath, std::vector<HoldPoint> holds)
    : model_(options),
      cable_(options.instant),
      hold_(std::move(holds)),
      instant_(options.instant),
      input_(model_, cable_, hold_, instant_, log_) {
    if (!logPath.empty())
        log_.open(logPath, std::ios::trunc);
}

RawDevice::~RawDevice() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawDevice::open(const std::string& node) {
    node_ = node;
    fd_ = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        std::fprintf(stderr, "gsp2101-sim: cannot open %s: %s\n", node.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

std::uint64_t RawDevice::nowUs() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start_)
                                          .count());
}

bool RawDevice::readArrived() {
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return true;
        if (n <= 0) {
            std::fprintf(stderr, "gsp2101-sim: %s: %s\n", node_.c_str(),
                         n == 0 ? "the node was closed" : std::strerror(errno));
            return false;
        }
        const std::span<const std::uint8_t> bytes(buffer, static_cast<std::size_t>(n));
        input_.receive(bytes, nowUs());
    }
}

bool RawDevice::writeCrossed() {
    for (auto& chunk :
         hold_.pass(cable_.take(nowUs(), instant_ ? kInstantWriteBytes : kCableWriteBytes)))
        unwritten_.insert(unwritten_.end(), chunk.bytes.begin(), chunk.bytes.end());
    while (!unwritten_.empty()) {
        const ssize_t n = ::write(fd_, unwritten_.data(), unwritten_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return true;  // the node's buffer is full: the rest when it takes more
        if (n < 0) {
            std::fprintf(stderr, "gsp2101-sim: %s: %s\n", node_.c_str(), std::strerror(errno));
            return false;
        }
        sent_ += static_cast<std::uint64_t>(n);
        unwritten_.erase(unwritten_.begin(), unwritten_.begin() + n);
        // The kernel moves its write pointer before it copies a write's
        // bytes in from here, with the buffer's lock released; a transmit
        // still running on another CPU (virmidi hands bytes on from a work
        // of its own) can take bytes of the 4 KiB ring that are not copied
        // yet, which are then what was there one ring earlier. Seen in the
        // ALSA cases as 6 bytes of an earlier answer inside a later one.
        // Waiting until the node has handed everything on keeps the next
        // write from meeting a transmit in progress.
        int stream = SNDRV_RAWMIDI_STREAM_OUTPUT;
        ::ioctl(fd_, SNDRV_RAWMIDI_IOCTL_DRAIN, &stream);
    }
    return true;
}

bool RawDevice::run(const std::atomic<bool>& stop, std::atomic<bool>& release, pid_t parent) {
    while (!stop.load() && (parent == 0 || getppid() == parent)) {
        std::uint64_t waitUs = kIdleUs;
        if (const auto due = cable_.nextDueUs()) {
            const std::uint64_t now = nowUs();
            waitUs = std::min(waitUs, *due > now ? *due - now : 0);
        }
        pollfd watched{fd_, static_cast<short>(POLLIN | (unwritten_.empty() ? 0 : POLLOUT)), 0};
        const timespec timeout{static_cast<time_t>(waitUs / 1'000'000),
                               static_cast<long>(waitUs % 1'000'000) * 1000};
        if (::ppoll(&watched, 1, &timeout, nullptr) < 0 && errno != EINTR) {
            std::fprintf(stderr, "gsp2101-sim: %s: %s\n", node_.c_str(), std::strerror(errno));
            return false;
        }
        if ((watched.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            std::fprintf(stderr, "gsp2101-sim: %s: the node failed\n", node_.c_str());
            return false;
        }
        if ((watched.revents & POLLIN) != 0 && !readArrived())
            return false;
        // The release's signal wakes the poll: what was held goes at once.
        if (release.exchange(false))
            hold_.release();
        if (!writeCrossed())
            return false;
        hold_.report(sent_);
    }
    return true;
}

}  // namespace kelvara::sim
