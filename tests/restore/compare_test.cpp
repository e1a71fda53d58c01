// A backup compared with the device: each program read and compared with
// its file, nothing written; then again once a slot has been changed by a
// send and the backup's files have been changed too.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "retrieval/backup_folder.h"
#include "tests/restore/send_fixture.h"

namespace kelvara::test {
namespace {

namespace texts = retrieval::texts;
using Clock = std::filesystem::file_time_type;
using RunEnding = retrieval::RunOutcome::Ending;

class Compare : public SendFixture {
  protected:
    Compare() { useDevice("instant"); }

    retrieval::RunOutcome compare(int start, int end) {
        std::string problem;
        const auto backup = retrieval::BackupFolder::read(folder.path().string(), problem);
        EXPECT_EQ(problem, "");
        comparing.startText = std::to_string(start);
        comparing.endText = std::to_string(end);
        comparing.destText = "/nonexistent/";  // never used
        return retrieval::runComparison(comparing, backup);
    }
    // Every file in the folder, with its bytes and time: what a comparison must not touch.
    std::map<std::string, std::pair<Bytes, Clock>> contents() const {
        std::map<std::string, std::pair<Bytes, Clock>> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            files[entry.path().string()] = {readFile(entry.path()), entry.last_write_time()};
        }
        return files;
    }
    std::string fileOf(int number) const { return programFile(dest(), number); }
    std::string dest() const { return folder.path().string() + "/"; }

    ScratchDirectory folder;
    RecordingFrontEnd comparing;
};

TEST_F(Compare, AnUnchangedDeviceIsTheSameAsItsBackupAndNothingIsWritten) {
    ASSERT_EQ(retrieve(1, 5, dest()).programsSaved, 5u);
    const auto before = contents();

    const auto outcome = compare(1, 5);

    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    EXPECT_EQ(outcome.programsSame, 5u);
    EXPECT_TRUE(outcome.differ.empty() && outcome.withoutFile.empty() && outcome.notSaved.empty());
    EXPECT_EQ(outcome.programsSaved, 0u);
    EXPECT_EQ(comparing.statuses.back(), texts::sameAs(5, fileOf(5)));
    EXPECT_EQ(contents(), before);
}

TEST_F(Compare, EachDifferenceIsNamedWithItsFileAndByte) {
    ASSERT_EQ(retrieve(1, 6, dest()).programsSaved, 6u);
    // Slot 2 now holds program 1, under its own name: the name differs.
    ASSERT_EQ(send({fileOf(1)}, 2).sentCount(), 1u);
    // Program 3's file has a changed parameter, program 5's lost its packet,
    // program 4's file is gone, and one named for 6 holds program 1.
    Bytes three = readFile(fileOf(3));
    three[three.size() / 2] ^= 0x01;
    std::ofstream(fileOf(3), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(three.data()),
               static_cast<std::streamsize>(three.size()));
    const Bytes five = readFile(fileOf(5));
    const Bytes dumpOfFive = sim::programDump(4);
    ASSERT_TRUE(sim::usesUserAlgorithm(4));
    std::filesystem::resize_file(fileOf(5), dumpOfFive.size());
    std::filesystem::remove(fileOf(4));
    std::filesystem::remove(fileOf(6));
    std::filesystem::copy_file(fileOf(1), dest() + "Cafe Room(6).gsp-2101");
    const auto before = contents();

    const auto outcome = compare(1, 6);

    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    EXPECT_EQ(outcome.programsSame, 1u);
    EXPECT_EQ(outcome.differ, (std::vector<std::uint16_t>{2, 3, 5}));
    EXPECT_EQ(outcome.withoutFile, (std::vector<std::uint16_t>{4, 6}));
    const auto has = [&](const std::string& status) {
        return std::find(comparing.statuses.begin(), comparing.statuses.end(), status) !=
               comparing.statuses.end();
    };
    EXPECT_TRUE(has(texts::sameAs(1, fileOf(1))));
    const std::string differs2 = texts::differsFrom(2, fileOf(2), "at byte ");
    const std::string name2 =
        ": the name (\"Grand Hall\" on the device, \"Plate  Shimmer\" in the file)";
    EXPECT_TRUE(std::any_of(comparing.statuses.begin(), comparing.statuses.end(),
                            [&](const std::string& status) {
                                return status.starts_with(differs2) && status.ends_with(name2);
                            }))
        << testing::PrintToString(comparing.statuses);
    EXPECT_TRUE(has(texts::differsFrom(
        3, fileOf(3), "at byte " + std::to_string(three.size() / 2) + ": the data")));
    EXPECT_TRUE(
        has(texts::differsFrom(5, fileOf(5),
                               "at byte " + std::to_string(dumpOfFive.size()) + ": the length (" +
                                   std::to_string(five.size()) + " bytes on the device, " +
                                   std::to_string(dumpOfFive.size()) + " in the file)")));
    EXPECT_TRUE(has(texts::noFileFor(4, folder.path().string())));
    EXPECT_EQ(contents(), before);
}

// The file that holds a program: the one named as the run would name it,
// else one whose name and dump both give its number, whatever its name.
TEST_F(Compare, AProgramsFileIsTheOneWhoseNameAndDumpHoldItsNumber) {
    ASSERT_EQ(retrieve(1, 1, dest()).programsSaved, 1u);
    std::filesystem::rename(fileOf(1), dest() + "Old Name(1).gsp-2101");
    EXPECT_EQ(compare(1, 1).programsSame, 1u);
    EXPECT_EQ(comparing.statuses.back(), texts::sameAs(1, dest() + "Old Name(1).gsp-2101"));

    // Named for 2, holding program 1: not program 2's file.
    std::filesystem::rename(dest() + "Old Name(1).gsp-2101", dest() + "Old Name(2).gsp-2101");
    const auto outcome = compare(1, 2);
    EXPECT_EQ(outcome.withoutFile, (std::vector<std::uint16_t>{1, 2}));
}

}  // namespace
}  // namespace kelvara::test
