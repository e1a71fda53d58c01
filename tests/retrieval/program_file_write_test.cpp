// Program files on the real file system: what lands where, what replaces
// what, and what a failure leaves behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "device/gsp2101/gsp2101_model.h"
#include "platform/file/cfile.h"
#include "platform/file/file_exception.h"
#include "platform/file/safe_replace.h"
#include "retrieval/program_file.h"
#include "retrieval/program_writer.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_block.h"

namespace kelvara::retrieval {
namespace {

using test::ScratchDirectory;
using test::TestBlock;

const device::FileNamePattern& gsp2101Names() {
    return device::gsp2101::model().fileNames();
}

class ProgramFileWrite : public ::testing::Test {
  protected:
    ScratchDirectory dir;
    CFile file;  // one file object for all writes, as a run holds it
};

TEST_F(ProgramFileWrite, StoresTheRecordedBytesUnderTheTypedDirectory) {
    TestBlock dump(TestBlock::dumpBytes(200, 0x00, 0x0B));
    // Only the first 150 of the 200 bytes count as received; the other 50 are in the block but
    // must not reach the file.
    dump.recorded(150);
    const std::string name = programFileName(gsp2101Names(), dir.typed(), "ABC", 12);

    ASSERT_TRUE(writeProgramFile(file, name, dump.bytes(), {}));

    // The same object serves the next program, so a write has to leave it closed.
    EXPECT_FALSE(file.IsOpen());
    // Comparing the whole set also shows that no working file stays beside the result.
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ABC(12).gsp-2101"});
    EXPECT_EQ(ScratchDirectory::read(dir.file("ABC(12).gsp-2101")), dump.recordedBytes());
}

TEST_F(ProgramFileWrite, StoresThePacketDirectlyAfterTheDump) {
    TestBlock dump(TestBlock::dumpBytes(100, 0x00, 0x00, 0x00));
    TestBlock packet(std::vector<unsigned char>(50, 0xA5));
    packet.recorded(30);
    const std::string name = dir.file("P(1).gsp-2101");

    ASSERT_TRUE(writeProgramFile(file, name, dump.bytes(), packet.bytes()));

    EXPECT_EQ(ScratchDirectory::read(name), dump.recordedBytes() + packet.recordedBytes());
    // 100 bytes of dump and the 30 recorded of the packet's 50.
    EXPECT_EQ(std::filesystem::file_size(name), 130u);
}

TEST_F(ProgramFileWrite, ReplacesAnExistingFileWhole) {
    const std::string name = dir.file("SAME(7).gsp-2101");
    // Longer than either dump, so writing over it without cutting it off would leave a tail of x.
    // The second dump is shorter than the first for the same reason.
    ScratchDirectory::write(name, std::string(5000, 'x'));
    TestBlock first(TestBlock::dumpBytes(64, 0x00, 0x01));
    TestBlock second(TestBlock::dumpBytes(32, 0x00, 0x02));

    ASSERT_TRUE(writeProgramFile(file, name, first.bytes(), {}));
    EXPECT_EQ(ScratchDirectory::read(name), first.recordedBytes());
    // A second program saved under the same name and number in the same run.
    ASSERT_TRUE(writeProgramFile(file, name, second.bytes(), {}));
    EXPECT_EQ(ScratchDirectory::read(name), second.recordedBytes());
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST_F(ProgramFileWrite, AnEmptyDirectoryMeansTheCurrentOne) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    TestBlock dump(TestBlock::dumpBytes(20));
    const bool written =
        writeProgramFile(file, programFileName(gsp2101Names(), "", "ABC", 12), dump.bytes(), {});
    // The current directory belongs to the whole process. It is put back before the assertions,
    // because a failing ASSERT returns at once and would leave later tests in a scratch directory
    // that is about to go.
    std::filesystem::current_path(previous);

    ASSERT_TRUE(written);
    EXPECT_EQ(ScratchDirectory::read(dir.file("ABC(12).gsp-2101")), dump.recordedBytes());
}

TEST_F(ProgramFileWrite, AFileThatCannotBeOpenedCreatesNothing) {
    std::filesystem::create_directory(dir.path() / "taken(1).gsp-2101");
    const std::string names[] = {
        dir.file("missing/ABC(1).gsp-2101"),               // no such directory
        dir.file("taken(1).gsp-2101"),                     // a directory holds the name
        dir.file(std::string(300, 'N') + "(1).gsp-2101"),  // longer than a name may be
    };
    TestBlock dump(TestBlock::dumpBytes(20));
    for (const auto& name : names) {
        // A target that cannot be opened is answered with false, while a write that fails later
        // throws CFileException, as in the disk full test below. One file object goes through all
        // the names, so it has to be usable after each refusal.
        EXPECT_FALSE(writeProgramFile(file, name, dump.bytes(), {})) << name;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(dir.entries(), std::set<std::string>{"taken(1).gsp-2101"}) << name;
    }
}

TEST_F(ProgramFileWrite, AFileHeldByAnotherProgramIsLeftAsItWas) {
    const std::string name = dir.file("HELD(3).gsp-2101");
    ScratchDirectory::write(name, "earlier backup");
    const int holder = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // flock ties the lock to this one opening of the file, so another opening conflicts with it
    // even inside the same process, and no second program is needed. LOCK_NB makes a lock already
    // taken fail the test instead of hanging it.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    TestBlock dump(TestBlock::dumpBytes(20));
    EXPECT_FALSE(writeProgramFile(file, name, dump.bytes(), {}));
    ::close(holder);

    EXPECT_EQ(ScratchDirectory::read(name), "earlier backup");
    EXPECT_EQ(dir.entries().size(), 1u);
}

// Runs `body` in a child process whose files may not grow beyond `limit`
// bytes; SIGXFSZ is ignored, so a write past the limit fails as a write to
// a full disk does. Returns what the body returned.
std::string inChildWithFileSizeLimit(rlim_t limit, const std::function<std::string()>& body) {
    return test::runForked([&]() -> std::string {
               const rlimit fileSize{limit, limit};
               ::signal(SIGXFSZ, SIG_IGN);
               // A limit that could not be set comes back as text, so the caller's comparison
               // fails with the cause instead of the body running without a limit.
               return ::setrlimit(RLIMIT_FSIZE, &fileSize) == 0 ? body() : "setrlimit failed";
           })
        .said;
}

struct DiskFullCase {
    const char* what;
    std::size_t dumpSize;
    std::size_t packetSize;              // 0: no packet
    std::optional<std::string> earlier;  // the file there before, if any
};

TEST_F(ProgramFileWrite, ADiskFullKeepsTheEarlierFileAndLeavesNoPartialOne) {
    // Against the limit of 4096 bytes a dump of 8192 fails by itself. In the second case the dump
    // of 512 fits and the packet crosses the limit after 3584 of its bytes, so the failure comes
    // when part of the content is already written.
    const DiskFullCase cases[] = {
        {"dump too large, earlier file", 8192, 0, "earlier backup"},
        {"packet too large, earlier file", 512, 8192, "earlier backup"},
        {"dump too large, no earlier file", 8192, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A directory for each case, so the entries checked at the end cannot come from the case
        // before.
        ScratchDirectory scratch;
        const std::string name = scratch.file("FULL(9).gsp-2101");
        if (c.earlier) {
            ScratchDirectory::write(name, *c.earlier);
        }
        TestBlock dump(TestBlock::dumpBytes(c.dumpSize));
        // The block gets one byte when there is no packet, but that byte is not used: the span
        // below is empty then.
        TestBlock packet(std::vector<unsigned char>(c.packetSize == 0 ? 1 : c.packetSize, 0x11));
        const std::span<const std::uint8_t> packetBytes =
            c.packetSize == 0 ? std::span<const std::uint8_t>{} : packet.bytes();

        // The child works on the same directory, so the parent can look at what it left there. An
        // exception cannot cross from one process to the other, which is why the cause and the
        // report are turned into text.
        const std::string outcome = inChildWithFileSizeLimit(4096, [&]() -> std::string {
            try {
                return writeProgramFile(file, name, dump.bytes(), packetBytes) ? "written"
                                                                               : "not opened";
            } catch (const CFileException& error) {
                return std::to_string(error.m_cause) + " " + error.reportText();
            }
        });

        EXPECT_EQ(outcome, "13 Disk full while accessing " + name + ".");
        if (c.earlier) {
            EXPECT_EQ(scratch.entries(), std::set<std::string>{"FULL(9).gsp-2101"});
            const std::string now = ScratchDirectory::read(name);
            // Compared inside EXPECT_TRUE so that a failure prints a size and not thousands of
            // bytes of dump.
            EXPECT_TRUE(now == *c.earlier) << "the file now holds " << now.size() << " bytes";
        } else {
            EXPECT_TRUE(scratch.entries().empty());
        }
    }
}

// The writer's thread blocks the signals, so one sent to the process while
// a file is written comes to another thread: it waits there until the file
// is whole and in place, then ends the process.
TEST_F(ProgramFileWrite, ASignalSentWhileTheWriterWritesWaitsForTheWholeFile) {
    const std::string name = dir.file("WRITER(4).gsp-2101");
    ScratchDirectory::write(name, "earlier backup");
    TestBlock dump(TestBlock::dumpBytes(300));
    // Stands in for the writer's usual write function and replaces the file the same way, but
    // sends SIGTERM to its own process between two parts of the content.
    const auto signalledMidWrite = [](CFile& target, const std::string& fileName,
                                      std::span<const std::uint8_t> bytes,
                                      std::span<const std::uint8_t>, CFileException* openError) {
        return platform::safeReplace(
            target, fileName,
            [&](CFile& content) {
                // The first 100 of 300 bytes are out when the signal is sent, so an end at that
                // moment would leave the new file incomplete.
                content.Write(bytes.data(), 100);
                ::kill(::getpid(), SIGTERM);
                content.Write(bytes.data() + 100, static_cast<unsigned>(bytes.size() - 100));
            },
            openError, platform::FolderSync::ByCaller);
    };

    const auto child = test::runForked([&]() -> std::string {
        ::signal(SIGTERM, SIG_DFL);
        // The writer is created in the child, after SIGTERM has its default action back, so the
        // signal can end that process and not the test program.
        ProgramWriter writer(signalledMidWrite);
        writer.begin(name, dump.bytes(), {});
        const bool placed = writer.finish(nullptr);
        // Reached only if the signal did not end the process. The text then shows up in the
        // failure message of the first assertion below.
        return placed ? "placed, and the process went on" : "not opened";
    });

    ASSERT_TRUE(WIFSIGNALED(child.waitStatus)) << child.said;
    EXPECT_EQ(WTERMSIG(child.waitStatus), SIGTERM);
    const auto bytes = dump.bytes();
    // All 300 new bytes have to be there, neither the first 100 alone nor the earlier backup,
    // which proves that the replacement was finished before the process ended.
    EXPECT_EQ(ScratchDirectory::read(name), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"WRITER(4).gsp-2101"});
}

}  // namespace
}  // namespace kelvara::retrieval
