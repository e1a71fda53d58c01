// kelvara-retrieve as a child process for a test: its standard output read
// line by line as it comes (so a test can press Ctrl-C at a chosen moment),
// its standard error kept, its exit status returned.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace kelvara::test {

struct RetrieveResult {
    int exitStatus = -1;  // -1: did not end by itself
    std::vector<std::string> out;
    std::string err;
};

// Runs `program` with `args`; `onLine` sees each line of standard output
// with the child's pid. Gives up (SIGKILL) after `limitSeconds`.
RetrieveResult runRetrieve(const std::string& program, const std::vector<std::string>& args,
                           const std::function<void(const std::string&, pid_t)>& onLine = {},
                           int limitSeconds = 120);

}  // namespace kelvara::test
