// Many long runs against a device that misbehaves at random (from fixed
// seeds): whatever it does, every file saved holds exactly what the device
// sent for that program, and no program is reported saved that was not.
// At cable speed answers are still on the wire when the next program
// begins, so late and stray messages meet the next program's waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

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

    // Every file in the folder is one of the device's programs, byte for
    // byte; returns the programs saved.
    std::set<int> checkSavedFiles() const {
        std::set<int> saved;
        for (int number = 1; number <= kLastProgram; ++number) {
            const auto file = fileOf(number);
            if (!std::filesystem::exists(file)) {
                continue;
            }
            saved.insert(number);
            const Bytes got = readFile(file);
            EXPECT_TRUE(got == sentFor(number))
                << file << " holds " << got.size() << " bytes; the device sent "
                << sentFor(number).size() << " for that program";
        }
        EXPECT_EQ(scratch.entries().size(), saved.size()) << "a file that is no program's";
        return saved;
    }
};

// The faults of one run at cable speed, chosen from a seed: programs whose
// answer comes late, programs with someone else's message before their dump,
// programs answered with an error, programs whose packet never comes.
struct CableFaults {
    std::uint32_t lateMs = 0;
    std::set<int> late, unrelated, notDump, noPacket;

    explicit CableFaults(unsigned seed) {
        std::mt19937 random(seed);
        // Late enough to miss the first-block wait; the last one also misses
        // the dump's wait, and its answer meets the next program's.
        const std::uint32_t lateness[] = {2000, 6000, 9000, 9950};
        lateMs = lateness[random() % 4];
        std::uniform_int_distribution<int> program(1, kLastProgram);
        for (int i = 0; i < 12; ++i) late.insert(program(random));
        for (int i = 0; i < 20; ++i) unrelated.insert(program(random));
        for (int i = 0; i < 4; ++i) notDump.insert(program(random));
        for (int i = 0; i < 4; ++i) noPacket.insert(program(random));
    }

    std::string options() const {
        return "late=" + std::to_string(lateMs) + "@" + list(late) +
               ",unrelated=" + list(unrelated) + ",not-dump=" + list(notDump) +
               ",no-packet=" + list(noPacket);
    }
    // The programs a fault was injected into.
    std::set<int> hit() const {
        std::set<int> all = late;
        all.insert(unrelated.begin(), unrelated.end());
        all.insert(notDump.begin(), notDump.end());
        for (int number : noPacket) {
            if (sim::usesUserAlgorithm(number - 1))
                all.insert(number);
        }
        return all;
    }
    // The programs that may be lost: none for a late answer that still
    // comes within the waits, nor for a stray message.
    std::set<int> mayBeLost() const {
        std::set<int> lost = lateMs > 9000 ? late : std::set<int>{};
        lost.insert(notDump.begin(), notDump.end());
        for (int number : noPacket) {
            if (sim::usesUserAlgorithm(number - 1))
                lost.insert(number);
        }
        return lost;
    }

  private:
    static std::string list(const std::set<int>& programs) {
        std::string text;
        for (int number : programs) text += (text.empty() ? "" : "+") + std::to_string(number);
        return text;
    }
};

TEST_F(Soak, CableSpeedWithLateAndStrayAnswersLosesOnlyTheProgramsHit) {
    constexpr unsigned kCableRuns = 8;
    for (unsigned seed = 1; seed <= kCableRuns; ++seed) {
        const CableFaults faults(seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + faults.options());
        useDevice(faults.options());
        frontEnd.startText = "1";
        frontEnd.endText = std::to_string(kLastProgram);

        const auto outcome = run();

        EXPECT_EQ(outcome.ending, Ending::Completed);
        const std::set<int> saved = checkSavedFiles();
        std::set<int> lost;
        for (int number = 1; number <= kLastProgram; ++number) {
            if (saved.count(number) == 0)
                lost.insert(number);
        }
        EXPECT_LE(lost.size(), faults.hit().size());
        for (int number : lost) {
            EXPECT_TRUE(faults.mayBeLost().count(number)) << "program " << number << " lost";
        }
        EXPECT_EQ(outcome.programsSaved, saved.size());
        EXPECT_EQ(win_midi::liveBlockBuffers(), 0);

        std::filesystem::remove_all(scratch.path());
        std::filesystem::create_directory(scratch.path());
        device.reset();
    }
}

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
            EXPECT_EQ(win_midi::liveBlockBuffers(), 0);
            if (outcome.ending == Ending::NoResponse)
                ++endedWithoutResponse;
            start = last + 1;
        }
        // Every file in the folder was reported saved by some run.
        // (Compared as paths: Windows separates the folder with either slash.)
        for (const std::string& name : scratch.entries()) {
            EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const auto& file) {
                return std::filesystem::path(file.first) == scratch.path() / name;
            })) << name;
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
