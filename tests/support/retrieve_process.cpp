/*
 * Spawns a program with both its outputs on pipes and gathers them until both close or the time
 * runs out. One poll loop on the caller's thread reads the two, hands each whole line of standard
 * output to onLine, and keeps standard error as one string. The child is reaped only after the
 * loop, so the pid given to onLine is still its own.
 */
#include "tests/support/retrieve_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

// Handed to posix_spawn, so that the child gets the test's own environment.
extern char** environ;

namespace kelvara::test {

RetrieveResult runRetrieve(const std::string& program, const std::vector<std::string>& args,
                           const std::function<void(const std::string&, pid_t)>& onLine,
                           int limitSeconds) {
    RetrieveResult result;
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        return result;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into words, which must stay unchanged until the spawn is done.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // posix_spawn rather than fork: the test process has threads.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent kept a write end open, its reads would never meet the end of file.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    std::string partial;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        // Waits 200 ms at most, so that a silent child still meets the deadline.
        if (poll(fds, 2, 200) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll passes over a negative descriptor.
                fds[i].fd = -1;
                --open;
                continue;
            }
            if (i == 1) {
                result.err.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            partial.append(buffer, static_cast<std::size_t>(n));
            // A read may stop in mid-line: "ab\ncd" gives the line "ab" and leaves "cd" for the
            // next read to complete.
            for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
                result.out.push_back(partial.substr(0, end));
                partial.erase(0, end + 1);
                if (onLine)
                    onLine(result.out.back(), pid);
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    int status = 0;
    // Out of time with a pipe still open: the child is killed and reaped, and exitStatus stays -1.
    if (open > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return result;
    }
    waitpid(pid, &status, 0);
    // A child ended by a signal also keeps the -1.
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace kelvara::test
