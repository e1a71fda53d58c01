// The safe replacement of a file, on real files: nothing under the final
// name until the content is complete, the replaced file's permissions and
// owner kept, a plain replacement in place where the temporary file's route
// is refused, and no temporary file left by a signal. The cases that need
// a user other than root run in a forked child as "nobody".
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "platform/file/cfile.h"
#include "platform/file/file_exception.h"
#include "platform/file/held_signals.h"
#include "platform/file/safe_replace.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

using kelvara::platform::abandonReplacement;
using kelvara::platform::safeReplace;
using kelvara::platform::StandingSignalHold;
using kelvara::test::runForked;
using kelvara::test::ScratchDirectory;

const std::string kContent = "the new content, complete";

// Writes kContent in two writes, as a program file is written.
void writeContent(CFile& file) {
    file.Write(kContent.data(), 10);
    file.Write(kContent.data() + 10, static_cast<unsigned>(kContent.size() - 10));
}

// What safeReplace did, in words a test can compare.
std::string replace(const std::string& name,
                    const std::function<void(CFile&)>& write = writeContent) {
    CFile file;
    try {
        return safeReplace(file, name, write) ? "replaced" : "not opened";
    } catch (const CFileException& error) {
        return "file error: " + error.reportText();
    }
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info;
}

// Everything in the folder but the file itself: temporary files left over.
std::set<std::string> leftOver(const ScratchDirectory& dir, const std::string& keep) {
    std::set<std::string> names = dir.entries();
    names.erase(keep);
    return names;
}

const passwd& nobody() {
    static const passwd* user = ::getpwnam("nobody");
    return *user;
}

// Runs `body` as the user nobody, in a forked child.
std::string asNobody(const std::function<std::string()>& body) {
    return runForked([&]() -> std::string {
               if (::setgid(nobody().pw_gid) != 0 || ::setuid(nobody().pw_uid) != 0) {
                   return "could not become nobody";
               }
               return body();
           })
        .said;
}

class SafeReplace : public ::testing::Test {
  protected:
    SafeReplace() {
        // Other users may reach the folders the tests make here.
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    }
    ScratchDirectory dir;
};

TEST_F(SafeReplace, NothingIsUnderTheFinalNameUntilTheContentIsComplete) {
    const std::string name = dir.file("NEW(1).gsp-2101");
    bool seenDuringWrite = true;
    EXPECT_EQ(replace(name,
                      [&](CFile& file) {
                          seenDuringWrite = std::filesystem::exists(name);
                          writeContent(file);
                      }),
              "replaced");
    EXPECT_FALSE(seenDuringWrite);
    EXPECT_EQ(ScratchDirectory::read(name), kContent);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"NEW(1).gsp-2101"});
}

TEST_F(SafeReplace, AKillDuringTheWriteLeavesNoFileUnderTheFinalName) {
    const std::string name = dir.file("KILLED(2).gsp-2101");
    const auto child = runForked([&]() -> std::string {
        return replace(name, [](CFile& file) {
            file.Write("partial", 7);
            ::kill(::getpid(), SIGKILL);  // no process can catch this one
        });
    });
    ASSERT_TRUE(WIFSIGNALED(child.waitStatus));
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(SafeReplace, TheReplacedFileKeepsItsPermissionsAndOwner) {
    const std::string name = dir.file("KEPT(3).gsp-2101");
    ScratchDirectory::write(name, "earlier backup");
    ::chmod(name.c_str(), 0640);
    ASSERT_EQ(::chown(name.c_str(), nobody().pw_uid, nobody().pw_gid), 0);

    EXPECT_EQ(replace(name), "replaced");

    const struct stat info = statOf(name);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, nobody().pw_uid);
    EXPECT_EQ(info.st_gid, nobody().pw_gid);
    EXPECT_EQ(ScratchDirectory::read(name), kContent);
    EXPECT_TRUE(leftOver(dir, "KEPT(3).gsp-2101").empty());
}

// Where the temporary file cannot take the name (a sticky folder, another
// user's file) or cannot be made at all (a folder we may not write), a file
// we may write is replaced in place.
struct InPlaceCase {
    const char* what;
    mode_t folderMode;
};

class SafeReplaceInPlace : public SafeReplace, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(SafeReplaceInPlace, AWritableFileIsReplacedInPlace) {
    const std::filesystem::path folder = dir.path() / "folder";
    std::filesystem::create_directory(folder);
    const std::string name = (folder / "OTHERS(4).gsp-2101").string();
    ScratchDirectory::write(name, "an earlier backup, longer than the new content");
    ::chmod(name.c_str(), 0666);  // root's file, which nobody may write
    ::chmod(folder.c_str(), GetParam().folderMode);
    const ino_t inode = statOf(name).st_ino;

    EXPECT_EQ(asNobody([&] { return replace(name); }), "replaced");

    EXPECT_EQ(ScratchDirectory::read(name), kContent);
    const struct stat info = statOf(name);
    EXPECT_EQ(info.st_ino, inode);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), "OTHERS(4).gsp-2101");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Folders, SafeReplaceInPlace,
                         ::testing::Values(InPlaceCase{"sticky, writable by all", 01777},
                                           InPlaceCase{"read-only", 0555}),
                         [](const auto& info) {
                             return info.param.folderMode == 01777 ? "Sticky" : "ReadOnly";
                         });

TEST_F(SafeReplace, AFileWeMayNotWriteIsLeftAsItWas) {
    const std::filesystem::path folder = dir.path() / "sticky";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 01777);
    const std::string name = (folder / "ROOTS(5).gsp-2101").string();
    ScratchDirectory::write(name, "root's backup");
    ::chmod(name.c_str(), 0644);
    const std::string missing = (dir.path() / "MISSING(6).gsp-2101").string();  // dir: 0755

    EXPECT_EQ(asNobody([&] { return replace(name) + ", " + replace(missing); }),
              "not opened, not opened");

    EXPECT_EQ(ScratchDirectory::read(name), "root's backup");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SafeReplace, AFailedOpenSaysWhy) {
    CFile file;
    CFileException error;
    const std::string name = dir.file("missing/ABC(1).gsp-2101");
    EXPECT_FALSE(safeReplace(file, name, writeContent, &error));
    EXPECT_EQ(error.m_lOsError, ENOENT);
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, name);
}

// ThreadSanitizer hands a signal to its handler only at points of its own,
// on the thread the signal came to, and loses one that came to a thread
// that then ends.
#if defined(__SANITIZE_THREAD__)
constexpr bool kSignalsFromOtherThreadsMayBeLost = true;
#else
constexpr bool kSignalsFromOtherThreadsMayBeLost = false;
#endif

// A signal whose default action ends the process waits until the file is
// whole and no temporary file is left, then ends it: with the handlers put
// in place for the one file, and with handlers standing for many files (a
// writer's, StandingSignalHold).
class SafeReplaceSignal : public SafeReplace,
                          public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(SafeReplaceSignal, ArrivingDuringTheWriteLeavesNoTemporaryFile) {
    const auto [signal, standing] = GetParam();
    const std::string name = dir.file("SIGNAL(7).gsp-2101");
    ScratchDirectory::write(name, "earlier backup");

    const auto child = runForked([&]() -> std::string {
        const rlimit noCore{0, 0};  // SIGQUIT and SIGXCPU would dump one
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(signal, SIG_DFL);
        std::optional<StandingSignalHold> standingHold;
        if (standing) {
            standingHold.emplace();
        }
        return replace(name, [&](CFile& file) {
            file.Write("partial", 7);
            if (kSignalsFromOtherThreadsMayBeLost) {
                ::kill(::getpid(), signal);
            } else {
                // From another thread, as a signal sent to the process may
                // be handled by any of its threads.
                std::thread([&] { ::kill(::getpid(), signal); }).join();
            }
            writeContent(file);
        });
    });

    ASSERT_TRUE(WIFSIGNALED(child.waitStatus)) << child.said;
    EXPECT_EQ(WTERMSIG(child.waitStatus), signal);
    EXPECT_EQ(ScratchDirectory::read(name), "partial" + kContent);
    EXPECT_TRUE(leftOver(dir, "SIGNAL(7).gsp-2101").empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, SafeReplaceSignal,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                                              SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                                                              SIGXCPU, SIGRTMIN + 3),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_standing" : "_once");
                         });

// Between two files the standing handlers hold nothing: a signal ends the
// process at once, with its own default action, as without them.
TEST_F(SafeReplace, BetweenFilesASignalActsAtOnceUnderStandingHandlers) {
    const std::string name = dir.file("BETWEEN(6).gsp-2101");

    const auto child = runForked([&]() -> std::string {
        ::signal(SIGUSR1, SIG_DFL);
        const StandingSignalHold standingHold;
        const std::string first = replace(name);
        if (kSignalsFromOtherThreadsMayBeLost) {
            ::kill(::getpid(), SIGUSR1);
        } else {
            std::thread([] { ::kill(::getpid(), SIGUSR1); }).join();
        }
        // The signal ends the process in microseconds; the bound only turns
        // a signal that was held into a failure instead of a hang.
        for (int i = 0; i < 1000; ++i) {
            ::usleep(10000);
        }
        return first + ", and the process went on";
    });

    ASSERT_TRUE(WIFSIGNALED(child.waitStatus)) << child.said;
    EXPECT_EQ(WTERMSIG(child.waitStatus), SIGUSR1);
    EXPECT_EQ(ScratchDirectory::read(name), kContent);
    EXPECT_TRUE(leftOver(dir, "BETWEEN(6).gsp-2101").empty());
}

// Past the file size limit, with SIGXFSZ's default action (the end of the
// process): the write fails as on a full disk, and nothing is left behind.
TEST_F(SafeReplace, FileSizeLimitFailsTheWriteAndLeavesNoTemporaryFile) {
    const std::string name = dir.file("LIMIT(8).gsp-2101");
    ScratchDirectory::write(name, "earlier backup");

    const auto child = runForked([&]() -> std::string {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit fileSize{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        return replace(name);
    });

    ASSERT_TRUE(WIFEXITED(child.waitStatus));
    EXPECT_EQ(child.said, "file error: Disk full while accessing " + name + ".");
    EXPECT_EQ(ScratchDirectory::read(name), "earlier backup");
    EXPECT_TRUE(leftOver(dir, "LIMIT(8).gsp-2101").empty());
}

// A signal handler that must end the process at once (a second Ctrl-C)
// removes the temporary file first.
TEST_F(SafeReplace, AHandlerThatEndsTheProcessAtOnceCanRemoveTheTemporaryFile) {
    const std::string name = dir.file("QUIT(9).gsp-2101");
    ScratchDirectory::write(name, "earlier backup");

    const auto child = runForked([&]() -> std::string {
        return replace(name, [](CFile& file) {
            file.Write("partial", 7);
            abandonReplacement();  // async-signal-safe, as in a handler
            ::_exit(3);
        });
    });

    ASSERT_TRUE(WIFEXITED(child.waitStatus));
    EXPECT_EQ(WEXITSTATUS(child.waitStatus), 3);
    EXPECT_EQ(ScratchDirectory::read(name), "earlier backup");
    EXPECT_TRUE(leftOver(dir, "QUIT(9).gsp-2101").empty());
}

}  // namespace
