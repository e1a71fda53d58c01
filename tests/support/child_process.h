// A program run as a child process of a test: started with fork and exec,
// read through pipes, written to through one when asked, signalled, waited
// for. The kernel kills it should the test die first (a JACK server or a
// device left running would outlive every later test). Standard input is
// /dev/null unless it is a pipe.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::test {

// Where one of the child's output streams goes.
struct ChildOutput {
    enum class To { Inherit, Null, Pipe, File };
    To to = To::Inherit;
    std::string path;  // File: appended to

    static ChildOutput inherit() { return {To::Inherit, {}}; }
    static ChildOutput null() { return {To::Null, {}}; }
    static ChildOutput pipe() { return {To::Pipe, {}}; }
    static ChildOutput file(std::string path) { return {To::File, std::move(path)}; }
};

class ChildProcess {
  public:
    enum class Input { Null, Pipe };

    // args[0]: a path, or a name looked up on PATH.
    ChildProcess(std::vector<std::string> args, ChildOutput out, ChildOutput err,
                 Input in = Input::Null);
    // SIGKILL when still running, then waited for (at most 5 s).
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void kill(int signal) const;
    bool running();

    // Reads standard output (a pipe) until `word` has come; false when it did
    // not within `limit`, or the output ended first.
    bool says(const std::string& word, std::chrono::milliseconds limit);

    // The next line of standard output (a pipe), without its end; none when
    // it did not come within `limit`, or the output ended first.
    std::optional<std::string> nextLine(std::chrono::milliseconds limit);

    // Writes `line` and a line end to its standard input (a pipe).
    void tell(const std::string& line);
    // Closes its standard input: it reads the end of its input.
    void endInput();

    // Reads standard output line by line, each handed to `onLine` as it
    // comes, and standard error whole (both pipes), until both end; false
    // when they did not within `limit`.
    bool readToEnd(std::vector<std::string>& lines, std::string& err,
                   const std::function<void(const std::string&)>& onLine,
                   std::chrono::milliseconds limit);

    // Its wait status, once it ended within `limit`.
    std::optional<int> waitFor(std::chrono::milliseconds limit);
    // Its wait status, however long that takes.
    int wait();

    // SIGTERM, then SIGKILL after `grace`; true when it ended by itself with
    // exit status 0.
    bool stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

  private:
    void reap(int options);

    pid_t pid_ = -1;
    int in_ = -1;   // the write end of its input pipe, or -1
    int out_ = -1;  // read ends of the pipes, or -1
    int err_ = -1;
    std::string said_;  // standard output read by says() and nextLine(), not yet taken
    std::optional<int> status_;
};

// A program run to its end: standard output as lines, standard error whole.
struct RunResult {
    int exitStatus = -1;  // -1: did not end by itself within the limit
    std::vector<std::string> out;
    std::string err;
};

// Runs `args`; `onLine` sees each line of standard output as it comes, with
// the child's pid (so a test can signal it at a chosen moment). Gives up
// (SIGKILL) after `limit`.
RunResult runToEnd(const std::vector<std::string>& args,
                   const std::function<void(const std::string&, pid_t)>& onLine = {},
                   std::chrono::seconds limit = std::chrono::seconds(120));

// Runs `args` with standard output and standard error on one terminal (a
// pseudo-terminal of the test's own), as a user's shell runs it: `text` is
// everything written there, the terminal's own line ends ("\r\n") included.
// Gives up (SIGKILL) after `limit`.
struct TerminalResult {
    int exitStatus = -1;  // -1: did not end by itself within the limit
    std::string text;
};
TerminalResult runOnTerminal(const std::vector<std::string>& args,
                             std::chrono::seconds limit = std::chrono::seconds(60));

// The lines a terminal shows once `text` is written to it: a "\r" takes the
// cursor back to the start of its line, where what follows overwrites what
// was there; a "\n" ends the line. Spaces at a line's end are left out.
std::vector<std::string> terminalScreen(const std::string& text);

// A function of the test run in a forked copy of the test process (no
// exec), so that it may change what it must not change in the test itself:
// its user, its limits, its signal dispositions, or die by a signal.
struct ForkedResult {
    int waitStatus = -1;
    std::string said;  // what the function returned, if it did
};
ForkedResult runForked(const std::function<std::string()>& body);

}  // namespace kelvara::test
