#include "app/cli/progress_line.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace kelvara::cli {
namespace {

struct Shown {
    std::FILE* terminal = nullptr;  // nullptr: no count on the screen
    std::string text;
};

Shown& shown() {
    static Shown state;
    return state;
}

// The count's descriptor while one is on the screen, -1 otherwise, for the
// signal handler; lock-free, so that the handler may read it.
std::atomic<int> shownOn{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Spaces over the count, the cursor back at the line's start: this works on
// any terminal, which an erase sequence does not.
void erase(const Shown& state) {
    const std::string blank = "\r" + std::string(state.text.size(), ' ') + "\r";
    std::fputs(blank.c_str(), state.terminal);
    std::fflush(state.terminal);
}

void draw(const Shown& state) {
    std::fputs(state.text.c_str(), state.terminal);
    std::fflush(state.terminal);
}

}  // namespace

void showProgress(std::FILE* terminal, unsigned done, unsigned total) {
    Shown& state = shown();
    if (state.terminal != nullptr) {
        erase(state);
    }
    state.terminal = terminal;
    state.text = "[" + std::to_string(done) + "/" + std::to_string(total) + "]";
    draw(state);
    shownOn.store(fileno(terminal));
}

bool writeLine(std::FILE* stream, std::string_view line, int* reason) {
    const Shown& state = shown();
    if (state.terminal != nullptr) {
        erase(state);
    }
    const std::string text = std::string(line) + "\n";
    errno = 0;
    const bool written = std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0 &&
                         std::ferror(stream) == 0;
    if (reason != nullptr) {
        *reason = written ? 0 : errno;
    }
    if (state.terminal != nullptr) {
        draw(state);
    }
    return written;
}

void endProgress() {
    Shown& state = shown();
    if (state.terminal == nullptr) {
        return;
    }
    shownOn.store(-1);
    erase(state);
    state = {};
}

void endProgressAtOnce() noexcept {
    const int fd = shownOn.exchange(-1);
    if (fd >= 0) {
        [[maybe_unused]] const auto written = ::write(fd, "\n", 1);
    }
}

}  // namespace kelvara::cli
