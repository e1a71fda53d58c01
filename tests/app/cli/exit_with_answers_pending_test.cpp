// kelvara-retrieve ends while the simulated device in the process is still
// answering: here program 1 is saved while a 70,000-byte packet the device
// sends after it (oversize) is still crossing the cable, its deliveries
// scheduled on the system clock. The program must end as a run ends, never
// abort at exit (the driver's timers once outlived the clock they were on).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

TEST(ExitWithAnswersPending, EndsWithTheRunsStatusNeverAborts) {
    ScratchDirectory folder;
    ::setenv("KELVARA_MIDI", "sim", 1);
    ::setenv("KELVARA_SIM", "oversize=1", 1);  // at cable speed
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const RunResult result = runToEnd({KELVARA_RETRIEVE_PROGRAM, "--start", "1", "--end", "1",
                                           "--dest", folder.path().string() + "/"});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.err.find("pure virtual"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace kelvara::test
