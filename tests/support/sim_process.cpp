/*
 * Starts a program with its standard output on a pipe, reads until "ready" and a newline arrive,
 * and later ends it with a signal and collects its exit status. A non-negative pid_ means there is
 * a child still to be waited for; stop() leaves it at -1, so a further call, such as the
 * destructor's, does nothing.
 */
#include "tests/support/sim_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace kelvara::test {

SimProcess::SimProcess(const std::string& program, const std::string& options,
                       const std::string& logPath) {
    int out[2];
    if (pipe(out) != 0)
        return;
    // It ends by itself should this process die before it could stop it.
    std::vector<std::string> args{program, "--exit-with-parent", "--log", logPath};
    if (!options.empty())
        args.push_back(options);
    // These pointers lead into the strings of args, which must stay unchanged until posix_spawn
    // returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // posix_spawn rather than fork: the test process has threads.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // If this process kept its write end, the read below would not see end of file when the child
    // exits without getting ready.
    close(out[1]);
    if (spawned != 0) {
        pid_ = -1;
        close(out[0]);
        return;
    }
    std::string said;
    pollfd fd{out[0], POLLIN, 0};
    // The text is gathered across reads because "rea" and "dy\n" can arrive apart; the 10 s limit
    // holds for each wait.
    while (said.find("ready\n") == std::string::npos && poll(&fd, 1, 10000) > 0) {
        char buffer[64];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    ready_ = said.find("ready\n") != std::string::npos;
}

SimProcess::~SimProcess() {
    stop();
}

bool SimProcess::stop() {
    if (pid_ < 0)
        return false;
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    // Death by the signal itself counts as false: the program must catch SIGTERM and exit with 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace kelvara::test
