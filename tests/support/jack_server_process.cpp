#include "tests/support/jack_server_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

namespace kelvara::test {

using namespace std::chrono_literals;

JackServerProcess::JackServerProcess(std::string name, std::string logPath)
    : name_(std::move(name)), logPath_(std::move(logPath)) {}

JackServerProcess::~JackServerProcess() {
    stop();
}

std::string JackServerProcess::nameBesideFixture(const std::string& suffix) {
    const char* fixture = std::getenv("JACK_DEFAULT_SERVER");
    return (fixture != nullptr ? std::string(fixture) : std::string("kelvara")) + suffix;
}

bool JackServerProcess::startAsDefault() {
    if (!start())
        return false;
    if (!isDefault_) {
        const char* previous = std::getenv("JACK_DEFAULT_SERVER");
        previousDefault_ =
            previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        isDefault_ = true;
    }
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    return true;
}

bool JackServerProcess::start() {
    clearLeftovers();
    // -p 256 before -d: at most 256 ports, which keeps shared memory small;
    // the period of 1024 frames is the fixture's (cmake/JackFixture.cmake).
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"jackd", "-n", name_, "-R", "-p", "256", "-d", "dummy", "-r",
                                 "48000", "-p", "1024"},
        ChildOutput::null(), logPath_.empty() ? ChildOutput::null() : ChildOutput::file(logPath_));
    return answers();
}

bool JackServerProcess::answers() {
    for (int attempt = 0; attempt < 400 && server_->running(); ++attempt) {
        ChildProcess probe({"jack_lsp", "-s", name_}, ChildOutput::null(), ChildOutput::null());
        const auto status = probe.waitFor(5s);
        if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            return true;
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

void JackServerProcess::kill() {
    if (!server_)
        return;
    server_->kill(SIGKILL);
    server_->wait();
    killed_ = true;
}

void JackServerProcess::stop() {
    if (isDefault_) {
        isDefault_ = false;
        if (previousDefault_)
            ::setenv("JACK_DEFAULT_SERVER", previousDefault_->c_str(), 1);
        else
            ::unsetenv("JACK_DEFAULT_SERVER");
    }
    if (server_) {
        server_->stop();
        server_.reset();
    }
    clearLeftovers();
    // A server killed outright keeps its entry in JACK's registry of
    // servers until a server of its name starts: one started again and
    // stopped cleanly gives the entry back.
    if (killed_) {
        killed_ = false;
        if (start())
            server_->stop();
        server_.reset();
        clearLeftovers();
    }
}

// A server killed outright cannot remove its own files in /dev/shm, and
// they would stop the next server of the name from starting. Only this
// server's are removed: other servers may be running beside it.
void JackServerProcess::clearLeftovers() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with("jack_" + name_ + "_") ||
            (file.starts_with("jack_sem.") && file.find("_" + name_ + "_") != std::string::npos)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

}  // namespace kelvara::test
