// A backup compared with the device: each program read and compared with
// its file, nothing written; then again once a slot has been changed by a
// send and the backup's files have been changed too.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>

#include "retrieval/backup_folder.h"
#include "tests/restore/send_fixture.h"
#include "tests/support/child_process.h"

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
    // A program file of another name, named as the run names them.
    std::string named(const std::string& name, int number) const {
        return dest() + programFileNamed(name, number);
    }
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
    // program 4's file is gone, and the one named for 6 holds program 1.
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
    std::filesystem::copy_file(fileOf(1), named("Cafe Room", 6));
    const auto before = contents();

    const auto outcome = compare(1, 6);

    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    EXPECT_EQ(outcome.programsSame, 1u);
    EXPECT_EQ(outcome.differ, (std::vector<std::uint16_t>{2, 3, 5}));
    EXPECT_EQ(outcome.withoutFile, (std::vector<std::uint16_t>{4}));
    EXPECT_EQ(outcome.badFile, (std::vector<std::uint16_t>{6}));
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
    EXPECT_TRUE(
        has(texts::notComparedWith(6, named("Cafe Room", 6), texts::backupOfOtherProgram(1, 6))));
    EXPECT_EQ(contents(), before);
}

// The file that holds a program: the one named as the run would name it,
// else one whose name gives its number, whatever its name.
TEST_F(Compare, AProgramsFileIsTheOneWhoseNameHoldsItsNumber) {
    ASSERT_EQ(retrieve(1, 1, dest()).programsSaved, 1u);
    std::filesystem::rename(fileOf(1), named("Old Name", 1));
    EXPECT_EQ(compare(1, 1).programsSame, 1u);
    EXPECT_EQ(comparing.statuses.back(), texts::sameAs(1, named("Old Name", 1)));

    // Named for 2, holding program 1: program 2's file, which is wrong.
    std::filesystem::rename(named("Old Name", 1), named("Old Name", 2));
    const auto outcome = compare(1, 2);
    EXPECT_EQ(outcome.withoutFile, (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(outcome.badFile, (std::vector<std::uint16_t>{2}));
}

// A program's file that cannot be compared with is named with the reason:
// never taken for no file, nor passed over for another file of the
// program, and never opened when it is not a plain file (a FIFO would
// wait for a writer).
TEST_F(Compare, AFileThatCannotBeComparedWithIsNamedWithTheReason) {
    ASSERT_EQ(retrieve(1, 8, dest()).programsSaved, 8u);
    namespace fs = std::filesystem;
    const auto replaceBy = [&](int number, const std::function<void(const std::string&)>& make) {
        fs::remove(fileOf(number));
        make(fileOf(number));
    };
    const auto cutTo = [&](int number, std::uintmax_t size) {
        fs::resize_file(fileOf(number), size);
    };
    const std::string newline = dest() + "Bad\nName(8).gsp-2101";
    struct Case {
        int program;
        std::function<void()> spoil;
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        // Beside a good copy of program 1, which must not take its place.
        {1,
         [&] {
             fs::copy_file(fileOf(1), named("A Copy", 1));
             replaceBy(1, [](const std::string& path) { fs::create_directory(path); });
         },
         fileOf(1), texts::kBackupIsAFolder},
        {2, [&] { replaceBy(2, [](const std::string& path) { ::mkfifo(path.c_str(), 0644); }); },
         fileOf(2), texts::kBackupNotRegular},
        {3,
         [&] {
             replaceBy(3, [&](const std::string& path) {
                 fs::create_symlink(dest() + "loop", path);
                 fs::create_symlink(path, dest() + "loop");
             });
         },
         fileOf(3), texts::backupUnreadable("Too many levels of symbolic links")},
        {4, [&] { cutTo(4, 200000); }, fileOf(4), texts::backupTooLong(2 * 65535)},
        {5, [&] { cutTo(5, 5); }, fileOf(5), texts::kBackupNotADump},
        {6, [&] { replaceBy(6, [&](const std::string& path) { fs::copy_file(fileOf(7), path); }); },
         fileOf(6), texts::backupOfOtherProgram(7, 6)},
        {7,
         [&] {
             replaceBy(7,
                       [&](const std::string& path) { fs::create_symlink(dest() + "gone", path); });
         },
         fileOf(7), texts::backupUnreadable("No such file or directory")},
        {8,
         [&] {
             fs::rename(fileOf(8), newline);
             fs::resize_file(newline, 0);
         },
         newline, texts::kBackupNotADump},
    };
    for (const Case& c : cases) {
        c.spoil();
    }

    const auto outcome = compare(1, 8);

    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    EXPECT_EQ(outcome.programsSame, 0u);
    EXPECT_EQ(outcome.badFile, (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(outcome.withoutFile.empty() && outcome.differ.empty());
    for (const Case& c : cases) {
        EXPECT_NE(std::find(comparing.statuses.begin(), comparing.statuses.end(),
                            texts::notComparedWith(c.program, c.file, c.reason)),
                  comparing.statuses.end())
            << c.program << ": " << testing::PrintToString(comparing.statuses);
    }
    // A newline in a name would split the line on a terminal: it is quoted.
    EXPECT_EQ(comparing.statuses.back(),
              "Program #8 not compared: '" + dest() +
                  "Bad'$'\\n''Name(8).gsp-2101' is not a program file: it does not begin with "
                  "the device's program dump");
}

// A file the user may not read, as a user other than root (who may read
// it), in a forked child.
TEST_F(Compare, AFileThatMayNotBeReadIsNamedWithTheSystemsReason) {
    ASSERT_EQ(retrieve(1, 2, dest()).programsSaved, 2u);
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
    std::filesystem::copy_file(fileOf(1), named("A Copy", 1));
    ::chmod(fileOf(1).c_str(), 0000);
    const auto problemSeen = runForked([&]() -> std::string {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            return "could not become nobody";
        }
        std::string problem;
        const auto backup = retrieval::BackupFolder::read(folder.path().string(), problem);
        const retrieval::BackupFile* file =
            backup.fileFor(1, programFile(dest(), 1).filename().string());
        return problem + "|" + (file != nullptr ? file->path + "|" + file->problem : "none");
    });
    EXPECT_EQ(problemSeen.said,
              "|" + fileOf(1) + "|" + texts::backupUnreadable("Permission denied"));
}

}  // namespace
}  // namespace kelvara::test
