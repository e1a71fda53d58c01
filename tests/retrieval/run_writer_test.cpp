// A program's file is written while the next program is asked for, and the
// run still says how each write ended, for the right program, before it says
// anything of the next one; a failed write ends the run with nothing after
// it said to be saved, and no end of the run leaves a write unfinished.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/file/file_exception.h"
#include "retrieval/program_writer.h"
#include "retrieval/run_summary.h"
#include "tests/retrieval/run_fixture.h"

namespace kelvara::test {
namespace {

// A moment one thread waits for and another makes happen. The wait is
// bounded only so that a run that never lets it happen fails instead of
// hanging: the moment comes within microseconds when it comes at all.
class Moment {
  public:
    void happen() {
        {
            std::lock_guard lock(mutex_);
            happened_ = true;
        }
        changed_.notify_all();
    }
    bool waitFor() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return happened_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool happened_ = false;
};

class RunWriter : public RunFixture {
  protected:
    RunWriter() {
        useScriptedService();
        answerRequests([this](int program, int) {
            if (program == 2) {
                secondAsked.happen();
            }
            return modelAnswer(program);
        });
        frontEnd.endText = "2";
    }

    // Writes program 1's file only once program 2 has been asked for, as
    // `write` does (by default the durable write); records whether that
    // request came while the file was still in hand.
    retrieval::ProgramWriter::FileWrite waitingForTheNextRequest(
        retrieval::ProgramWriter::FileWrite write = retrieval::ProgramWriter::writeDurably) {
        return
            [this, write](CFile& file, const std::string& name, std::span<const std::uint8_t> dump,
                          std::span<const std::uint8_t> packet, CFileException* openError) {
                if (name == fileOf(1).string()) {
                    nextAskedDuringWrite = secondAsked.waitFor();
                }
                return write(file, name, dump, packet, openError);
            };
    }

    Moment secondAsked;
    bool nextAskedDuringWrite = false;
};

TEST_F(RunWriter, TheNextProgramIsAskedForWhileAFileIsWrittenAndTheTextsKeepTheirOrder) {
    const auto outcome = retrieval::runRetrieval(frontEnd, waitingForTheNextRequest());

    EXPECT_TRUE(nextAskedDuringWrite);
    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.programsSaved, 2u);
    const std::string first = fileOf(1).string();
    const std::string second = fileOf(2).string();
    EXPECT_EQ(
        frontEnd.statuses,
        (std::vector<std::string>{texts::kFlushing, texts::retrieving(1), texts::kDataReturned,
                                  texts::writing(first), texts::saved(first), texts::retrieving(2),
                                  texts::kDataReturned, texts::kWaitingForPacket,
                                  texts::writing(second), texts::saved(second)}));
    EXPECT_EQ(readFile(fileOf(1)), sentFor(1));
    EXPECT_EQ(readFile(fileOf(2)), sentFor(2));
}

TEST_F(RunWriter, AWriteThatFailsWhileTheNextProgramIsReadEndsTheRunNamingItsProgram) {
    const auto diskFull = [](CFile&, const std::string& name, std::span<const std::uint8_t>,
                             std::span<const std::uint8_t>, CFileException*) -> bool {
        throw CFileException(CFileException::diskFull, 28, name);
    };

    const auto outcome = retrieval::runRetrieval(frontEnd, waitingForTheNextRequest(diskFull));

    EXPECT_TRUE(nextAskedDuringWrite);
    EXPECT_EQ(outcome.ending, Ending::FileError);
    EXPECT_EQ(outcome.programsSaved, 0u);
    const std::string first = fileOf(1).string();
    EXPECT_EQ(frontEnd.boxes,
              std::vector<std::string>{"kelvara: Disk full while accessing " + first + "."});
    // Nothing of program 2 is said, nor saved: the run ended at the write.
    EXPECT_EQ(frontEnd.statuses.back(), texts::writing(first));
    EXPECT_EQ(count(texts::retrieving(2)), 0u);
    EXPECT_FALSE(std::filesystem::exists(fileOf(2)));
    EXPECT_TRUE(scratch.entries().empty());
    EXPECT_TRUE(frontEnd.goEnabled);
    EXPECT_FALSE(frontEnd.stopEnabled);
    EXPECT_EQ(win_midi::liveBlockBuffers(), 0);
    // The program in hand is the one not saved, with the report as its reason.
    const auto notSaved = retrieval::notSavedPrograms(outcome, frontEnd.inputs());
    ASSERT_EQ(notSaved.size(), 1u);
    EXPECT_EQ(notSaved[0].program, 1u);
    EXPECT_EQ(notSaved[0].why, "Program #1: Disk full while accessing " + first + ".");
}

TEST_F(RunWriter, AFileThatCannotBeOpenedIsReportedForItsProgramAndTheRunGoesOn) {
    const auto refused = [](CFile&, const std::string& name, std::span<const std::uint8_t>,
                            std::span<const std::uint8_t>, CFileException* openError) {
        *openError = CFileException(CFileException::accessDenied, EACCES, name);
        return false;
    };
    const auto refusingTheFirst = [&](CFile& file, const std::string& name,
                                      std::span<const std::uint8_t> dump,
                                      std::span<const std::uint8_t> packet,
                                      CFileException* openError) {
        return name == fileOf(1).string()
                   ? refused(file, name, dump, packet, openError)
                   : retrieval::ProgramWriter::writeDurably(file, name, dump, packet, openError);
    };

    const auto outcome =
        retrieval::runRetrieval(frontEnd, waitingForTheNextRequest(refusingTheFirst));

    EXPECT_TRUE(nextAskedDuringWrite);
    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.notSaved, std::vector<std::uint16_t>{1});
    EXPECT_EQ(outcome.programsSaved, 1u);
    const std::string first = fileOf(1).string();
    EXPECT_EQ(outcome.whyNotSaved,
              std::vector<std::string>{"Program #1: Unable to open output file " + first +
                                       ": Permission denied"});
    EXPECT_EQ(frontEnd.boxes, std::vector<std::string>{"Error: Unable to open output file"});
    EXPECT_EQ(count(texts::saved(first)), 0u);
    // The box came before anything was said of program 2.
    const auto openFailed = std::find(frontEnd.events.begin(), frontEnd.events.end(),
                                      "open failed: #1 " + first + ": Permission denied");
    EXPECT_NE(openFailed, frontEnd.events.end());
    EXPECT_EQ(frontEnd.statuses[3], texts::writing(first));
    EXPECT_EQ(frontEnd.statuses[4], texts::retrieving(2));
    EXPECT_EQ(readFile(fileOf(2)), sentFor(2));
}

// Stop after a program whose file is still being written: the run waits for
// it, says it is saved, and only then that it stopped; the file is whole on
// the disk when the run returns.
TEST_F(RunWriter, StopWaitsForTheFileInHand) {
    Moment pumped;
    frontEnd.onPump = [&](unsigned pump) {
        if (pump == 3) {  // after program 1 (the flush pumps twice)
            g_stopRequested = 1;
            pumped.happen();
        }
    };
    bool writtenAfterThePump = false;
    const auto afterThePump = [&](CFile& file, const std::string& name,
                                  std::span<const std::uint8_t> dump,
                                  std::span<const std::uint8_t> packet, CFileException* openError) {
        writtenAfterThePump = pumped.waitFor();
        return retrieval::ProgramWriter::writeDurably(file, name, dump, packet, openError);
    };

    const auto outcome = retrieval::runRetrieval(frontEnd, afterThePump);

    EXPECT_TRUE(writtenAfterThePump);
    EXPECT_EQ(outcome.ending, Ending::Stopped);
    EXPECT_EQ(outcome.programsSaved, 1u);
    const std::string first = fileOf(1).string();
    const std::vector<std::string> last(frontEnd.statuses.end() - 3, frontEnd.statuses.end());
    EXPECT_EQ(last, (std::vector<std::string>{texts::writing(first), texts::saved(first),
                                              texts::aborted(1)}));
    EXPECT_EQ(readFile(fileOf(1)), sentFor(1));
    EXPECT_EQ(scratch.entries().size(), 1u);
}

}  // namespace
}  // namespace kelvara::test
