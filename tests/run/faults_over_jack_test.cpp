// kelvara-retrieve over a real JACK server when the other side dies in the
// middle of a run: the device's program, and the JACK server itself, are
// killed with SIGKILL. The run must end by itself with "No response from
// MIDI device", and what it leaves behind must be exactly what it reported:
// every file it said it saved holds, byte for byte, what the device sent for
// that program, and nothing else is in the destination (no partial file, no
// temporary file).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/retrieval/scratch_directory.h"
#include "tests/run/device_files.h"
#include "tests/run/retrieve_process.h"

namespace kelvara::test {
namespace {

using namespace std::chrono_literals;

// The full path of `program` on PATH: resolved before fork, because the
// child of a threaded process may only make async-signal-safe calls.
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return program;
}

// A child process that the test kills when it chooses, and that the kernel
// kills should the test die first (a JACK server left running would outlive
// every later test). Standard output goes to a pipe when `readOutput`,
// standard error to `errPath`.
class Child {
  public:
    Child(std::vector<std::string> args, const std::string& errPath, bool readOutput = false) {
        args[0] = onPath(args[0]);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        int out[2] = {-1, -1};
        if (readOutput && ::pipe(out) != 0) return;
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(readOutput ? out[1] : devNull, STDOUT_FILENO);
            ::dup2(err >= 0 ? err : devNull, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (err >= 0) ::close(err);
        if (devNull >= 0) ::close(devNull);
        if (readOutput) {
            ::close(out[1]);
            output_ = out[0];
        }
    }
    ~Child() {
        if (output_ >= 0) ::close(output_);
        if (running()) kill(SIGKILL);
        waitFor(5s);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    void kill(int signal) const {
        if (pid_ > 0) ::kill(pid_, signal);
    }
    bool running() {
        reap(WNOHANG);
        return pid_ > 0 && !status_;
    }

    // Reads standard output until `word` has come, at most `limit`.
    bool says(const std::string& word, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        pollfd fd{output_, POLLIN, 0};
        while (said_.find(word) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[256];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) return false;
            said_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Its wait status once it ended within `limit`.
    std::optional<int> waitFor(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return status_;
    }

  private:
    void reap(int options) {
        int status = 0;
        if (pid_ > 0 && !status_ && ::waitpid(pid_, &status, options) == pid_) status_ = status;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string said_;
    std::optional<int> status_;
};

const std::string kSavedPrefix = "Program data saved to ";

class FaultsOverJack : public ::testing::Test {
  protected:
    std::string dest() const { return folder.path().string() + "/"; }

    // gsp2101-sim on the server JACK_DEFAULT_SERVER names, ready to answer;
    // null when it did not come up.
    std::unique_ptr<Child> startDevice(const std::string& options) {
        std::vector<std::string> args{KELVARA_SIM_PROGRAM, "--exit-with-parent"};
        if (!options.empty()) args.push_back(options);
        auto device = std::make_unique<Child>(args, logs.file("gsp2101-sim.err"), true);
        if (!device->started() || !device->says("ready\n", 10s)) return nullptr;
        return device;
    }

    // Runs programs 1 to `end`; `atLine` may kill something at a line of
    // standard output. Nothing may hang: the child is given up after a bound
    // well beyond its own time-outs.
    RetrieveResult retrieve(int end, const std::function<void(const std::string&)>& atLine) {
        return runRetrieve(
            KELVARA_RETRIEVE_PROGRAM,
            {"--start", "1", "--end", std::to_string(end), "--dest", dest()},
            [&](const std::string& line, pid_t) { atLine(line); }, 60);
    }

    // The run ended by itself as a run ends when the device stops answering,
    // and the destination holds exactly the files it reported saved, each as
    // the device sent it; returns the programs saved.
    std::set<int> expectEndedWithNothingLost(const RetrieveResult& result, int end) {
        EXPECT_NE(result.exitStatus, -1) << "kelvara-retrieve hung and was killed";
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        EXPECT_FALSE(result.out.empty());
        if (!result.out.empty()) {
            EXPECT_EQ(result.out.back(), "No response from MIDI device");
        }

        std::map<std::string, int> programOf;
        for (int number = 1; number <= end; ++number) {
            programOf[kSavedPrefix + programFile(dest(), number).string()] = number;
        }
        std::set<int> reported;
        for (const auto& line : result.out) {
            if (line.starts_with(kSavedPrefix)) {
                const auto found = programOf.find(line);
                EXPECT_NE(found, programOf.end()) << "saved an unknown program: " << line;
                if (found != programOf.end()) reported.insert(found->second);
            }
        }
        std::set<std::string> expectedEntries;
        for (int number : reported) {
            SCOPED_TRACE(number);
            expectedEntries.insert(programFile(dest(), number).filename().string());
            EXPECT_EQ(readFile(programFile(dest(), number)), sentFor(number));
        }
        EXPECT_EQ(folder.entries(), expectedEntries);
        return reported;
    }

    static std::set<int> firstPrograms(int count) {
        std::set<int> numbers;
        for (int number = 1; number <= count; ++number) numbers.insert(number);
        return numbers;
    }

    ScratchDirectory folder;
    ScratchDirectory logs;
};

// At cable speed, killed while it sends program 2's user-algorithm packet:
// the packet is cut off in the middle, so program 2 must not be saved. (On a
// machine so loaded that the kill comes after the whole packet, program 2 is
// saved whole and the run ends at program 3: nothing is lost either way.)
TEST_F(FaultsOverJack, DeviceKilledInTheMiddleOfAPacketLosesNothing) {
    auto device = startDevice("");  // at cable speed
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    bool killed = false;

    const RetrieveResult result = retrieve(20, [&](const std::string& line) {
        if (!killed && line == "Waiting for user algorithm data packet...") {
            // Program 2's packet, right behind its dump, takes about 0.7 s.
            std::this_thread::sleep_for(100ms);
            device->kill(SIGKILL);
            killed = true;
        }
    });

    ASSERT_TRUE(killed) << result.err;
    const std::set<int> saved = expectEndedWithNothingLost(result, 20);
    const bool cutOff = result.err.find("User alogrithm data not received.") != std::string::npos;
    EXPECT_EQ(saved, firstPrograms(cutOff ? 1 : 2));
}

// A JACK server of this test's own, killed while the run is going: the run
// must not hang in the MIDI layer's close on the dead server.
class FaultsOverDyingServer : public FaultsOverJack {
  protected:
    void SetUp() override {
        const char* fixture = std::getenv("JACK_DEFAULT_SERVER");
        if (fixture != nullptr) fixtureServer_ = fixture;
        // One name per build tree, never a new one: a killed server keeps its
        // place in JACK's registry of at most 8 servers until a server of
        // the same name starts again.
        name_ = (fixture != nullptr ? std::string(fixture) : std::string("kelvara")) + "-dies";
        clearLeftovers();
        // -p 256 before -d: at most 256 ports, which keeps shared memory
        // small; the period of 1024 frames is the fixture's (see
        // cmake/JackFixture.cmake).
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"jackd", "-n", name_, "-R", "-p", "256", "-d", "dummy", "-r",
                                     "48000", "-p", "1024"},
            logs.file("jackd.log"));
        ASSERT_TRUE(serverAnswers()) << ScratchDirectory::read(logs.file("jackd.log"));
        // Our children find this server; the fixture's is left alone.
        ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    }

    void TearDown() override {
        if (fixtureServer_.empty()) {
            ::unsetenv("JACK_DEFAULT_SERVER");
        } else {
            ::setenv("JACK_DEFAULT_SERVER", fixtureServer_.c_str(), 1);
        }
        server_.reset();
        clearLeftovers();
    }

    bool serverAnswers() {
        for (int attempt = 0; attempt < 400 && server_->running(); ++attempt) {
            Child probe({"jack_lsp", "-s", name_}, "/dev/null");
            const auto status = probe.waitFor(5s);
            if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return true;
            std::this_thread::sleep_for(25ms);
        }
        return false;
    }

    // A server killed outright cannot remove its own files in /dev/shm, and
    // they would stop the next server of the name from starting. Only this
    // server's are removed: other servers may be running beside it.
    void clearLeftovers() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
            const std::string file = entry.path().filename().string();
            if ((file.starts_with("jack_" + name_ + "_")) ||
                (file.starts_with("jack_sem.") && file.find("_" + name_ + "_") != std::string::npos)) {
                std::filesystem::remove_all(entry.path(), ignored);
            }
        }
    }

    std::string name_;
    std::string fixtureServer_;
    std::unique_ptr<Child> server_;
};

TEST_F(FaultsOverDyingServer, ServerKilledInTheMiddleOfARunLosesNothing) {
    auto device = startDevice("instant");
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    bool killed = false;

    const RetrieveResult result = retrieve(200, [&](const std::string& line) {
        if (!killed && line == "Retrieving data for program #20") {
            server_->kill(SIGKILL);
            killed = true;
        }
    });

    ASSERT_TRUE(killed) << result.err;
    const std::set<int> saved = expectEndedWithNothingLost(result, 200);
    // Everything answered before the server died was saved: 1 to 19 at
    // least, and perhaps 20, whose answer may have been on its way.
    ASSERT_GE(saved.size(), 19u);
    EXPECT_EQ(saved, firstPrograms(static_cast<int>(saved.size())));
    EXPECT_LE(saved.size(), 20u);
}

}  // namespace
}  // namespace kelvara::test
