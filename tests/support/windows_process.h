// A program run to its end as a child process of a test on Windows (under
// Wine in the Windows tree): started with CreateProcessW, its standard
// output and error read through pipes. The POSIX tests' child_process.h has
// the same RunResult; this one has what the Windows tests need of it.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace kelvara::test {

struct WindowsRunResult {
    int exitStatus = -1;           // -1: did not end by itself within the limit
    std::vector<std::string> out;  // standard output's lines, without "\r\n"
    std::string err;
};

// Runs `args` (args[0]: the program's path; every argument UTF-8, quoted as
// Windows programs read their command line), with `environment` set for it
// on top of the test's own. Gives up (TerminateProcess) after `limit`.
WindowsRunResult runWindowsProgram(
    const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& environment = {},
    std::chrono::seconds limit = std::chrono::seconds(120));

}  // namespace kelvara::test
