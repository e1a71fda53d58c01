/*
 * Runs jackd with its dummy backend as a child process and ends it again. start() forks and execs
 * the server, then probes with a throwaway client until one can open. kill() and stop() signal the
 * child and then collect it through reap(). They share pid_, which is above 0 while there is a
 * child to signal or collect and -1 once it is gone.
 */
#include "tests/platform/midi/drivers/jack/jack_server_process.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

namespace kelvara::test {
namespace {

using namespace std::chrono_literals;

bool answers(const std::string& server) {
    jack_status_t status{};
    // JackNoStartServer keeps the probe from launching a server itself, which would then answer in
    // place of the child.
    jack_client_t* probe = jack_client_open(
        "kelvara-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
        server.c_str());
    if (probe == nullptr)
        return false;
    jack_client_close(probe);
    return true;
}

}  // namespace

JackServerProcess::JackServerProcess(std::string name) : name_(std::move(name)) {}

JackServerProcess::~JackServerProcess() {
    stop();
}

bool JackServerProcess::start() {
    // Arguments made before fork: the child of a threaded process may only
    // make async-signal-safe calls.
    std::vector<std::string> args{"/usr/bin/jackd", "-n", name_,   "-R", "-p",  "256", "-d",
                                  "dummy",          "-r", "48000", "-p", "1024"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the test died between fork and prctl, the death signal would never come; a changed
        // parent id shows that case.
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (devNull >= 0)
        ::close(devNull);
    if (pid_ < 0)
        return false;
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (answers(name_))
            return true;
        // A child that has already exited, as after a failed exec, ends the wait here instead of
        // after 200 sleeps of 25 ms, 5 s in all.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

void JackServerProcess::kill() {
    // The guard matters: kill(2) with -1 would signal every process the user may signal.
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
    reap();
}

void JackServerProcess::stop() {
    if (pid_ > 0)
        ::kill(pid_, SIGTERM);
    reap();
    // What a killed server could not remove would stop the next one of the name.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
        const std::string file = entry.path().filename().string();
        // The underscore after the name keeps a server "a" from removing the files of a server
        // "ab".
        if (file.starts_with("jack_" + name_ + "_") ||
            (file.starts_with("jack_sem.") && file.find("_" + name_ + "_") != std::string::npos)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

void JackServerProcess::reap() {
    if (pid_ <= 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // 0 means the child still runs; its pid, or an error, ends the loop.
    while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
}

}  // namespace kelvara::test
