// Many long runs against a device that misbehaves at random (from fixed
// seeds): whatever it does, every file saved holds exactly what the device
// sent for that program, and no program is reported saved that was not.
#include <gtest/gtest.h>

#include <map>

#include "tests/retrieval/run_fixture.h"

namespace kelvara::test {
namespace {

constexpr int kRuns = 20;
constexpr int kLastProgram = 200;

class Soak : public RunFixture {
  protected:
    // The file each program of the device is saved to, and what it must hold.
    std::map<std::string, Bytes> expectedFiles() const {
        std::map<std::string, Bytes> files;
        for (int number = 1; number <= kLastProgram; ++number) {
            files[fileOf(number).string()] = sentFor(number);
        }
        return files;
    }
};

TEST_F(Soak, RandomFaultsNeverCorruptOrClaimAFile) {
    const std::map<std::string, Bytes> expected = expectedFiles();
    const std::string savedPrefix = texts::kSavedPrefix;
    unsigned saved = 0;
    unsigned endedWithoutResponse = 0;
    for (int seed = 1; seed <= kRuns; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        useDevice("instant,faults=0.2,seed=" + std::to_string(seed));
        // A run that ends for want of a reply is started again after the
        // program it ended at, until the whole range has been asked for.
        int start = 1;
        while (start <= kLastProgram) {
            frontEnd.statuses.clear();
            frontEnd.startText = std::to_string(start);
            frontEnd.endText = std::to_string(kLastProgram);
            const auto outcome = run();
            ASSERT_TRUE(outcome.ending == Ending::Completed ||
                        outcome.ending == Ending::NoResponse);
            int last = start;
            for (const std::string& status : frontEnd.statuses) {
                if (status.rfind(texts::kRetrievingPrefix, 0) == 0) {
                    last = std::stoi(status.substr(status.find('#') + 1));
                }
                if (status.rfind(savedPrefix, 0) == 0) {
                    const std::string file = status.substr(savedPrefix.size());
                    const auto wanted = expected.find(file);
                    ASSERT_NE(wanted, expected.end()) << "not a program's file: " << file;
                    const Bytes got = readFile(file);
                    EXPECT_TRUE(got == wanted->second)
                        << file << " holds " << got.size() << " bytes; the device sent "
                        << wanted->second.size() << " for that program";
                    ++saved;
                }
            }
            EXPECT_EQ(midi::liveBlockBuffers(), 0);
            if (outcome.ending == Ending::NoResponse)
                ++endedWithoutResponse;
            start = last + 1;
        }
        // Every file in the folder was reported saved by some run.
        for (const std::string& name : scratch.entries()) {
            EXPECT_TRUE(expected.count((scratch.path() / name).string())) << name;
        }
        std::filesystem::remove_all(scratch.path());
        std::filesystem::create_directory(scratch.path());
        device.reset();
    }
    // The faults did happen, and most programs still came through.
    EXPECT_GT(endedWithoutResponse, 0u);
    EXPECT_GT(saved, kRuns * kLastProgram / 2u);
}

}  // namespace
}  // namespace kelvara::test
