// kelvara-bench-run: runs one program for the benchmark and records what a
// stopwatch and the kernel can tell about it, without touching the program:
//   - each line of its standard output, with the time it arrived (seconds
//     since the program was started, from the monotonic clock);
//   - its wall time, CPU time (user and system) and peak resident memory,
//     from wait4's resource usage of that one process;
//   - when it was started, on the monotonic clock.
//
// usage: kelvara-bench-run --lines FILE --usage FILE -- PROGRAM [ARGS...]
// The program's standard error passes through; the exit status is the
// program's (128 + signal when it was killed).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/monotonic_seconds.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double seconds(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

int usage() {
    std::fputs("usage: kelvara-bench-run --lines FILE --usage FILE -- PROGRAM [ARGS...]\n", stderr);
    return 2;
}

// Closes a FILE* however the run ends.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != nullptr)
            std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

int main(int argc, char** argv) {
    std::string linesPath;
    std::string usagePath;
    int first = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--lines" && i + 1 < argc) {
            linesPath = argv[++i];
        } else if (arg == "--usage" && i + 1 < argc) {
            usagePath = argv[++i];
        } else if (arg == "--") {
            first = i + 1;
            break;
        } else {
            return usage();
        }
    }
    if (linesPath.empty() || usagePath.empty() || first < 0 || first >= argc)
        return usage();

    File lines(std::fopen(linesPath.c_str(), "w"));
    if (!lines) {
        std::fprintf(stderr, "kelvara-bench-run: cannot write %s\n", linesPath.c_str());
        return 2;
    }
    int out[2];
    if (pipe(out) != 0) {
        std::perror("kelvara-bench-run: pipe");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[first], &actions, nullptr, argv + first, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "kelvara-bench-run: cannot start %s: %s\n", argv[first],
                     std::strerror(spawned));
        close(out[0]);
        return 2;
    }

    // The time is taken as soon as read() returns a line's end; the program
    // flushes its standard output after each status.
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const double at = secondsSince(start);
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::fprintf(lines.get(), "%.6f\t%s\n", at, pending.substr(0, end).c_str());
            pending.erase(0, end + 1);
        }
    }
    close(out[0]);
    if (!pending.empty())
        std::fprintf(lines.get(), "%.6f\t%s\n", secondsSince(start), pending.c_str());

    int status = 0;
    rusage resources{};
    while (wait4(pid, &status, 0, &resources) < 0 && errno == EINTR) {
    }
    const double wall = secondsSince(start);
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    File report(std::fopen(usagePath.c_str(), "w"));
    if (!report) {
        std::fprintf(stderr, "kelvara-bench-run: cannot write %s\n", usagePath.c_str());
        return 2;
    }
    // ru_maxrss is in kilobytes on Linux. started_s places the run among
    // other processes' records of it (monotonic clock).
    std::fprintf(report.get(),
                 "wall_s %.6f\nuser_s %.6f\nsys_s %.6f\nmaxrss_kb %ld\nexit %d\nstarted_s %.6f\n"
                 "switches_voluntary %ld\nswitches_involuntary %ld\n",
                 wall, seconds(resources.ru_utime), seconds(resources.ru_stime),
                 resources.ru_maxrss, exitStatus, kelvara::bench::monotonicSeconds(start),
                 resources.ru_nvcsw, resources.ru_nivcsw);
    return exitStatus;
}
