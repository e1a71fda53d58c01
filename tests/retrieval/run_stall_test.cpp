// A stall of the process itself (Ctrl-Z, then fg) is not the device's
// silence: while the run could not run, the device went on answering and
// its answer waited in the kernel. Once the run runs again it takes what
// came, and each wait gets its whole time from then.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/retrieval/run_fixture.h"

namespace kelvara::test {
namespace {

class RunStall : public RunFixture {
  protected:
    // The process stands still for `ms` at `atMs` from now.
    void stallAt(std::uint32_t atMs, std::uint32_t ms) {
        clock->schedule(atMs, [this, ms] { clock->stall(ms); });
    }
};

TEST_F(RunStall, StopsDuringAnswersLoseNoProgram) {
    useDevice("");  // at cable speed: each answer takes a while to cross
    // Stops of 6 s, longer than any reply wait, and of 30 ms, one after
    // the other from the first request on, so that they fall into every
    // part of the exchanges: the first block, the dump, the packet, the
    // file's write.
    for (std::uint32_t at = 1100; at < 9000; at += 450) {
        stallAt(at, at % 900 == 200 ? 6000 : 30);
    }
    frontEnd.startText = "1";
    frontEnd.endText = "8";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.programsSaved, 8u);
    for (int number = 1; number <= 8; ++number) {
        SCOPED_TRACE("program " + std::to_string(number));
        EXPECT_EQ(readFile(fileOf(number)), sentFor(number));
    }
    EXPECT_EQ(count(texts::kNoResponse), 0u);
    EXPECT_TRUE(frontEnd.boxes.empty());
}

// Only a stall gives a wait its time again: a silent device still ends
// the run after the reply waits, and a stall before the request does not
// keep it waiting longer.
TEST_F(RunStall, SilentDeviceStillEndsTheRunInItsTime) {
    useDevice("silent=2");
    stallAt(200, 6000);  // in the flush, before any request
    frontEnd.startText = "1";
    frontEnd.endText = "3";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::NoResponse);
    EXPECT_EQ(outcome.programsSaved, 1u);
}

}  // namespace
}  // namespace kelvara::test
