// The destination folder: judged once before any request, so that a folder
// the run cannot save in is said once, with its path and why, instead of
// once for every program; the text always names a folder, typed with its
// trailing separator or without, and a missing one is created only when the
// front end says so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/retrieval/run_fixture.h"

namespace kelvara::test {
namespace {

using RunDestination = RunFixture;

struct Refusal {
    const char* what;
    std::string typed;   // under the scratch folder
    std::string folder;  // the folder named in the message, under it
    const char* why;
};

TEST_F(RunDestination, AFolderTheRunCannotSaveInEndsItBeforeAnyRequest) {
    ScratchDirectory::write(scratch.file("a-file"), "x");
    const Refusal cases[] = {
        {"missing", "/missing/", "/missing", "does not exist"},
        {"missing, typed with backslashes", "\\missing\\deeper\\", "/missing/deeper",
         "does not exist"},
        {"missing, without the separator", "/missing/backup-", "/missing/backup-",
         "does not exist"},
        {"a file", "/a-file/", "/a-file", "is not a folder"},
        {"a file, without the separator", "/a-file", "/a-file", "is not a folder"},
        {"under a file", "/a-file/deeper/", "/a-file/deeper", "is not a folder"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        useDevice("instant");
        frontEnd.boxes.clear();
        frontEnd.destText = scratch.path().string() + c.typed;

        const auto outcome = run();

        EXPECT_EQ(outcome.ending, Ending::DestinationRejected);
        EXPECT_EQ(frontEnd.boxes, std::vector<std::string>{
                                      "Error: " + texts::destinationRefused(
                                                      scratch.path().string() + c.folder, c.why)});
        EXPECT_TRUE(frontEnd.statuses.empty());  // the status line as it was
        EXPECT_TRUE(frontEnd.events.empty());    // and the buttons
        EXPECT_EQ(sim->traffic().received, 0u);
        EXPECT_EQ(scratch.entries(), std::set<std::string>{"a-file"});
        // The ports were open: the summary counts the range, none reached.
        EXPECT_EQ(outcome.programsAsked, 1u);
        EXPECT_EQ(outcome.programsSaved + outcome.programsNotSaved(), 0u);
        device.reset();
    }
}

// As a user who may not write the folder; run in a forked child.
TEST_F(RunDestination, AFolderWeMayNotWriteIsRefusedUnlessAProgramFileInItMayBe) {
    GTEST_FLAG_SET(death_test_style, "fast");
    std::filesystem::permissions(scratch.path(), std::filesystem::perms(0755));
    const std::filesystem::path folder = scratch.path() / "read-only";
    std::filesystem::create_directory(folder);
    frontEnd.destText = folder.string() + "/";
    const std::filesystem::path writable = fileOf(2);
    ScratchDirectory::write(writable.string(), "earlier backup");
    ::chmod(writable.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);

    // In the child, as nobody: the outcome's ending and the boxes.
    const auto asNobody = [&](const std::function<bool()>& verdict) {
        return [&, verdict] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                std::exit(2);
            useDevice("instant");
            frontEnd.endText = "3";
            std::exit(verdict() ? 0 : 1);
        };
    };
    // The folder holds a program file we may write: the run goes on, and
    // replaces that file in place.
    EXPECT_EXIT(asNobody([&] {
                    const auto outcome = run();
                    return outcome.ending == Ending::Completed && outcome.programsSaved == 1 &&
                           outcome.notSaved == std::vector<std::uint16_t>{1, 3};
                })(),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(writable), sentFor(2));

    // Without it, nothing can be saved there: one message, before any request.
    ::chmod(writable.c_str(), 0644);
    EXPECT_EXIT(asNobody([&] {
                    const auto outcome = run();
                    return outcome.ending == Ending::DestinationRejected &&
                           frontEnd.boxes ==
                               std::vector<std::string>{
                                   "Error: " + texts::destinationRefused(folder.string(),
                                                                         "cannot be written: "
                                                                         "Permission denied")} &&
                           sim->traffic().received == 0;
                })(),
                ::testing::ExitedWithCode(0), "");
    ::chmod(folder.c_str(), 0755);
}

TEST_F(RunDestination, AFolderTypedWithoutItsTrailingSeparatorTakesTheFiles) {
    const std::string typedForms[] = {scratch.path().string(), scratch.typed()};
    for (std::string typed : typedForms) {
        if (typed.back() == '\\')
            typed.pop_back();
        SCOPED_TRACE(typed);
        useDevice("instant");
        frontEnd.destText = typed;

        EXPECT_EQ(run().ending, Ending::Completed);

        const std::string separator = typed.find('\\') != std::string::npos ? "\\" : "/";
        const auto file = programFile(scratch.path().string() + "/", 1);
        EXPECT_EQ(frontEnd.status, texts::saved(typed + separator + file.filename().string()));
        EXPECT_EQ(readFile(file), sentFor(1));
        std::filesystem::remove(file);
        device.reset();
    }
}

// Asked for (the dialog's question answered Yes, --parents), the missing
// folder and the ones above it are made, and the files go into it; a
// folder that cannot be made is said with the system's reason.
TEST_F(RunDestination, AMissingFolderIsCreatedWhenTheFrontEndSaysSo) {
    useDevice("instant");
    frontEnd.createFolders = true;
    const std::filesystem::path folder = scratch.path() / "new" / "backups";
    frontEnd.destText = folder.string();

    EXPECT_EQ(run().ending, Ending::Completed);

    EXPECT_EQ(frontEnd.events.front(), "create " + folder.string());
    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(readFile(programFile(folder.string() + "/", 1)), sentFor(1));
    EXPECT_EQ(scratch.entries(), std::set<std::string>{"new"});
    device.reset();

    // sysfs takes no folders from anyone, root included.
    useDevice("instant");
    frontEnd.events.clear();
    frontEnd.destText = "/sys/kelvara-no-such-folder/backups/";

    EXPECT_EQ(run().ending, Ending::DestinationRejected);

    ASSERT_EQ(frontEnd.boxes.size(), 1u);
    const std::string refused =
        "Error: The destination folder /sys/kelvara-no-such-folder/backups cannot be created: ";
    EXPECT_EQ(frontEnd.boxes.front().substr(0, refused.size()), refused);
    EXPECT_EQ(sim->traffic().received, 0u);
}

}  // namespace
}  // namespace kelvara::test
