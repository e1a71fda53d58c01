/*
 * Starts programs for the tests, with their streams on pipes, files, /dev/null or a
 * pseudo-terminal, and collects what they print and how they end. ChildProcess forks in its
 * constructor; its readers poll the pipes against steady-clock deadlines, says and nextLine share
 * the text buffered in said_, and the exit status is reaped once into status_, on which running,
 * waitFor, wait and stop rely. runToEnd drives a ChildProcess to its end, runOnTerminal does its
 * own fork around a terminal, and runForked runs a function in a copy of the test process without
 * exec.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace kelvara::test {
namespace {

using namespace std::chrono_literals;

// The full path of `program` when it names no directory: resolved before
// fork, because the child of a threaded process may only make
// async-signal-safe calls.
std::string onPath(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        // The last entry has no colon after it, so its end is the size of the string. With
        // "/usr/bin:/bin" the entries end at 8 and 13, and the next start, 14, ends the loop.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    // execv does not search PATH, so a name not found here is tried relative to the current
    // directory.
    return program;
}

// The descriptor the child's stream is to be, opened in the parent; -1 for
// a stream it inherits. For a pipe, `readEnd` gets the parent's end.
int childEnd(const ChildOutput& output, int devNull, int& readEnd) {
    switch (output.to) {
        case ChildOutput::To::Inherit:
            return -1;
        case ChildOutput::To::Null:
            return devNull;
        case ChildOutput::To::Pipe: {
            int ends[2] = {-1, -1};
            // Without a pipe the child writes to /dev/null, and `readEnd` keeps its value.
            if (::pipe2(ends, O_CLOEXEC) != 0)
                return devNull;
            readEnd = ends[0];
            return ends[1];
        }
        case ChildOutput::To::File: {
            // Appending keeps what the file already holds, and lets two streams given the same
            // path add to it without overwriting each other.
            const int fd =
                ::open(output.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            return fd >= 0 ? fd : devNull;
        }
    }
    return devNull;
}

// Reads what is there from `fd` into `into`; false at the end of the stream.
bool readSome(int fd, std::string& into) {
    char buffer[4096];
    // Blocks when nothing is there, so callers with a time limit poll first. An error counts as
    // the end too, which is how a terminal's EIO ends the reading.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Never negative, since poll would take that as waiting without limit. Less than a millisecond
    // left gives 0, which callers treat as time up.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

// `args` must hold at least the program. A failed exec is not seen here: it shows later as exit
// status 127.
ChildProcess::ChildProcess(std::vector<std::string> args, ChildOutput out, ChildOutput err,
                           Input in) {
    args[0] = onPath(args[0]);
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must stay unchanged until the exec;
    // execv needs the closing null.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int childOut = childEnd(out, devNull, out_);
    const int childErr = childEnd(err, devNull, err_);
    // Unless a pipe is asked for, the child reads end of file at once instead of sharing the
    // test's input.
    int childIn = devNull;
    if (in == Input::Pipe) {
        // A write to a child that has ended fails with EPIPE rather than
        // ending the test by a signal.
        ::signal(SIGPIPE, SIG_IGN);
        int ends[2] = {-1, -1};
        // Close-on-exec matters for the write end: a child that kept a copy of it would never see
        // its input end after endInput. The copies dup2 makes stay open across the exec.
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            childIn = ends[0];
            in_ = ends[1];
        }
    }
    // Taken before the fork for the child to compare with: a parent that died before the prctl
    // call sends no death signal, and the changed parent id is the only sign of it.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(childIn, STDIN_FILENO);
        if (childOut >= 0)
            ::dup2(childOut, STDOUT_FILENO);
        if (childErr >= 0)
            ::dup2(childErr, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // While the parent held a write end of an output pipe, its reads would never reach the end.
    // /dev/null can stand for several streams, so it is skipped here and closed once below.
    for (const int fd : {childIn, childOut, childErr}) {
        if (fd >= 0 && fd != devNull)
            ::close(fd);
    }
    if (devNull >= 0)
        ::close(devNull);
}

ChildProcess::~ChildProcess() {
    for (const int fd : {in_, out_, err_}) {
        if (fd >= 0)
            ::close(fd);
    }
    if (running())
        kill(SIGKILL);
    waitFor(5s);
}

void ChildProcess::kill(int signal) const {
    // A pid of 0 or -1 would address a whole process group or every process that may be signalled.
    if (pid_ > 0)
        ::kill(pid_, signal);
}

bool ChildProcess::running() {
    reap(WNOHANG);
    return pid_ > 0 && !status_;
}

void ChildProcess::reap(int options) {
    int status = 0;
    // Once a status is stored, waitpid is not called again, as the child can be reaped only once.
    // With WNOHANG it returns 0 while the child runs, and status_ stays empty.
    if (pid_ > 0 && !status_ && ::waitpid(pid_, &status, options) == pid_)
        status_ = status;
}

// Searches everything buffered so far, so a word split over two reads is found. Nothing is
// removed: asking again for the same word succeeds at once. False on timeout, at the end of the
// stream or without an output pipe.
bool ChildProcess::says(const std::string& word, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fd{out_, POLLIN, 0};
    while (said_.find(word) == std::string::npos) {
        const int left = millisecondsUntil(deadline);
        if (out_ < 0 || left == 0 || ::poll(&fd, 1, left) <= 0 || !readSome(out_, said_)) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> ChildProcess::nextLine(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fd{out_, POLLIN, 0};
    for (;;) {
        // The buffer comes before the poll because one read may bring several lines; polling first
        // could wait for output while a whole line is already here. The line is taken out of
        // said_, so says no longer finds it.
        if (const auto end = said_.find('\n'); end != std::string::npos) {
            std::string line = said_.substr(0, end);
            said_.erase(0, end + 1);
            return line;
        }
        const int left = millisecondsUntil(deadline);
        if (out_ < 0 || left == 0 || ::poll(&fd, 1, left) <= 0 || !readSome(out_, said_))
            return std::nullopt;
    }
}

void ChildProcess::tell(const std::string& line) {
    const std::string text = line + "\n";
    // The result is dropped: a child that has ended makes the write fail, and its status tells of
    // that.
    if (in_ >= 0) [[maybe_unused]]
        const auto written = ::write(in_, text.data(), text.size());
}

void ChildProcess::endInput() {
    if (in_ >= 0)
        ::close(in_);
    // Makes a later tell do nothing and keeps the destructor from closing the descriptor number a
    // second time.
    in_ = -1;
}

// Reads both streams in one loop, since a child blocked on a full error pipe would never finish
// its output. True only when both have ended within the limit.
bool ChildProcess::readToEnd(std::vector<std::string>& lines, std::string& err,
                             const std::function<void(const std::string&)>& onLine,
                             std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string partial;
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    int open = (out_ >= 0 ? 1 : 0) + (err_ >= 0 ? 1 : 0);
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        // The short poll brings the loop back to its deadline even when the child is silent.
        if (::poll(fds, 2, 200) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // An ended pipe may report only POLLHUP, and it takes a read to tell the end from
            // remaining data. poll ignores entries whose descriptor is -1.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0)
                continue;
            if (!readSome(fds[i].fd, i == 0 ? partial : err)) {
                fds[i].fd = -1;  // ended; the destructor closes it
                --open;
                continue;
            }
            if (i == 1)
                continue;
            // A read of "a\nb\nc" yields the lines "a" and "b"; "c" stays in `partial` until the
            // rest of its line arrives.
            for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
                lines.push_back(partial.substr(0, end));
                partial.erase(0, end + 1);
                if (onLine)
                    onLine(lines.back());
            }
        }
    }
    return open == 0;
}

// Returns the raw wait status, to be taken apart with WIFEXITED and the like, or nothing if the
// child still runs. running() comes first, so even a zero limit collects a child that has ended.
std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    return status_;
}

int ChildProcess::wait() {
    reap(0);
    return status_.value_or(-1);
}

// True only when the child exits by itself with status 0 within `grace`; one that SIGTERM or
// SIGKILL ended gives false.
bool ChildProcess::stop(std::chrono::milliseconds grace) {
    if (!started())
        return false;
    kill(SIGTERM);
    if (!waitFor(grace)) {
        kill(SIGKILL);
        wait();
        return false;
    }
    return WIFEXITED(*status_) && WEXITSTATUS(*status_) == 0;
}

RunResult runToEnd(const std::vector<std::string>& args,
                   const std::function<void(const std::string&, pid_t)>& onLine,
                   std::chrono::seconds limit) {
    RunResult result;
    ChildProcess child(args, ChildOutput::pipe(), ChildOutput::pipe());
    if (!child.started())
        return result;
    // Streams that have ended do not prove that the process has, so both ways out wait for it;
    // after a timeout it is killed first, or that wait could last as long as the child.
    const bool ended = child.readToEnd(
        result.out, result.err,
        [&](const std::string& line) {
            if (onLine)
                onLine(line, child.pid());
        },
        limit);
    if (!ended) {
        child.kill(SIGKILL);
        child.wait();
        return result;
    }
    const int status = child.wait();
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

// Output and errors share the one terminal, so `text` holds both in the order written. exitStatus
// is set only for a normal exit within the limit.
TerminalResult runOnTerminal(const std::vector<std::string>& args, std::chrono::seconds limit) {
    TerminalResult result;
    std::vector<std::string> argStrings = args;
    argStrings[0] = onPath(argStrings[0]);
    std::vector<char*> argv;
    for (auto& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        return result;
    }
    const char* slaveName = ::ptsname(master);
    // Opened here, before the fork, so that the terminal has a reader and a
    // writer from the start: the master reads the end only once the child's
    // copies are gone.
    const int slave = slaveName ? ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (slave < 0 || devNull < 0) {
        for (const int fd : {master, slave, devNull})
            if (fd >= 0)
                ::close(fd);
        return result;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(slave);
    ::close(devNull);
    if (pid < 0) {
        ::close(master);
        return result;
    }
    // A terminal's master reads EIO once no one holds the other end.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fd{master, POLLIN, 0};
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        if (::poll(&fd, 1, 200) > 0)
            ended = !readSome(master, result.text);
    }
    ::close(master);
    int status = 0;
    if (!ended)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    if (ended && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

// Replays the text as a screen shows it: a carriage return goes back to column 0 and later
// characters overwrite. "abc\rX\n" gives "Xbc".
std::vector<std::string> terminalScreen(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t column = 0;
    const auto endLine = [&] {
        // For a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole line
        // is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
        line.clear();
        column = 0;
    };
    for (const char c : text) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            endLine();
        } else {
            // The column never passes the line's size, so appending puts the character in the
            // right place.
            if (column < line.size())
                line[column] = c;
            else
                line.push_back(c);
            ++column;
        }
    }
    if (line.find_first_not_of(' ') != std::string::npos)
        endLine();
    return lines;
}

// `body` runs in the child's copy of memory, so its changes do not reach the test; only the
// returned text and the wait status come back.
ForkedResult runForked(const std::function<std::string()>& body) {
    ForkedResult result;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        result.said = "pipe failed";
        return result;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::string said = body();
        // A pipe may take only part of a long text at a time, hence the loop.
        for (std::size_t sent = 0; sent < said.size();) {
            const ssize_t n = ::write(channel[1], said.data() + sent, said.size() - sent);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0);  // no test framework teardown in the copy
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        result.said = "fork failed";
        return result;
    }
    // Read to the end before waitpid: a child with more text than the pipe holds would block in
    // its write while the parent waited for its exit.
    while (readSome(channel[0], result.said)) {
    }
    ::close(channel[0]);
    ::waitpid(child, &result.waitStatus, 0);
    return result;
}

}  // namespace kelvara::test
