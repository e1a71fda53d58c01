#include "retrieval/retrieval_run.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "device/device_model.h"
#include "exchange/device_finder.h"
#include "exchange/program_comparison.h"
#include "exchange/program_reader.h"
#include "exchange/stop_flag.h"
#include "platform/clock/clock.h"
#include "platform/file/file_exception.h"
#include "platform/file/native_path.h"
#include "platform/file/system_error.h"
#include "platform/framework/core/framework_strings.h"
#include "retrieval/backup_folder.h"
#include "retrieval/destination.h"
#include "retrieval/program_file.h"
#include "retrieval/program_writer.h"
#include "retrieval/run_texts.h"
#include "win_midi/win_midi_in.h"
#include "win_midi/win_midi_out.h"

namespace kelvara::retrieval {
namespace {

constexpr std::uint32_t kFlushTimeoutMs = 1000;
constexpr std::uint32_t kFlushLimitMs = 10000;

// The programs a run asks for, in order: the list it was given, else the
// range from the start to the end as the end stands at every test (Exit may
// store a new end while the run pumps messages, even one below the program
// just handled). The range's counter is 16 bits wide.
class ProgramOrder {
  public:
    explicit ProgramOrder(const RunInputs& inputs)
        : inputs_(inputs),
          list_(inputs.programs),
          start_(static_cast<std::uint16_t>(inputs.startProgram)),
          counter_(start_) {}

    bool more() const {
        return list_.empty() ? counter_ <= inputs_.endProgram : done_ < list_.size();
    }
    std::uint16_t program() const { return list_.empty() ? counter_ : list_[done_]; }
    void next() {
        ++counter_;
        ++done_;
    }
    // The programs handled so far.
    unsigned done() const { return static_cast<unsigned>(done_); }
    // How many the run asks for, with `handled` the program in hand.
    unsigned asked(std::uint32_t handled) const {
        return list_.empty() ? std::max(inputs_.endProgram, handled) - start_ + 1
                             : static_cast<unsigned>(list_.size());
    }

  private:
    const RunInputs& inputs_;
    const std::vector<std::uint16_t> list_;
    const std::uint16_t start_;
    std::uint16_t counter_;
    std::size_t done_ = 0;
};

// The run's own objects, created in this order and released in reverse:
// the input port, the output port, the reader (whose exchange holds the
// request), the program name, the file name and the writer of the files.
// Constructing the ports already tries to open both devices, the input
// device first.
//
// A program's file is written on the writer's thread while the next
// program is asked for: its outcome ("Program data saved to ...", the box of
// a file that cannot be opened, a failed write that ends the run) is said
// as soon as that request has gone out, and before anything is said of the
// next program, so the texts come in the order of the programs, each one
// true when it is shown. A failed write thus ends the run with the next
// request out and its answer unread.
class RetrievalRun {
  public:
    // `backup`: compare with it instead of saving.
    RetrievalRun(const device::DeviceModel& device, RetrievalFrontEnd& frontEnd,
                 RunOutcome& outcome, const BackupFolder* backup,
                 ProgramWriter::FileWrite fileWrite)
        : device_(device),
          frontEnd_(frontEnd),
          outcome_(outcome),
          backup_(backup),
          fileWrite_(std::move(fileWrite)) {
        out_.whenSent([this] { announce(); });
    }

    void execute();

  private:
    enum class ProgramEnd { Next, NoResponse, Disconnected };

    void status(const std::string& text) {
        frontEnd_.setStatus(text);
        frontEnd_.show();
    }
    // A program that failed: the status that says why, then the same in a
    // line that names the program, for front ends that show no status.
    // `text` names the program itself ("Program #3 not saved: ...").
    // Returns the line.
    std::string failed(const std::string& text) {
        status(text);
        frontEnd_.programFailed(text);
        return text;
    }
    // `text` names none ("Invalid data received.").
    std::string failed(std::uint16_t program, const std::string& text) {
        status(text);
        const std::string line = texts::ofProgram(program, text);
        frontEnd_.programFailed(line);
        return line;
    }
    bool flushInput();
    ProgramEnd retrieveProgram(std::uint16_t program);
    // `why`: a line that names the program.
    void notSaved(std::uint16_t program, std::string why);
    // Hands the program's file to the writer; its outcome comes at the next
    // finishFileInHand().
    void saveProgram(std::uint16_t program, std::span<std::uint8_t> dump,
                     std::span<const std::uint8_t> packet);
    // Waits for the file in hand, if any, and says how its write ended; a
    // failed write throws its CFileException, which ends the run, and a
    // second file that cannot be opened in one folder throws FolderGaveUp.
    void finishFileInHand();
    // Thrown wherever the file in hand is finished (the next request may be
    // on its way): the run ends as the folder could not take the files.
    struct FolderGaveUp {};
    // The file in hand finished, then "Retrieving data for program #k" for
    // the program about to be read, once.
    void announce();
    // Every file in place and its name on the disk: the run is about to end.
    void finishFiles();
    // The answer the reader holds, compared with the program's file.
    void compareProgram(std::uint16_t program, std::span<const std::uint8_t> dump);

    const device::DeviceModel& device_;
    RetrievalFrontEnd& frontEnd_;
    RunOutcome& outcome_;
    const BackupFolder* backup_;

    // The file the writer has in hand: its program, its name, and the
    // verified reading's figures for its saved text.
    struct FileInHand {
        std::uint16_t program;
        std::string fileName;
        unsigned answersAgreeing;
        unsigned answersCompared;
    };

    ProgramWriter::FileWrite fileWrite_;
    WinMIDIIn in_{1};
    WinMIDIOut out_{1};
    // Whatever the reader says of a program comes after its announcement.
    exchange::ProgramReader reader_{device_, in_, out_,
                                    [this](const std::string& text) {
                                        announce();
                                        status(text);
                                    },
                                    frontEnd_.inputs().verifyEachProgram};
    std::string programName_;
    std::string fileName_;
    // The folder of the last program file that could not be opened: a
    // second one there ends the run (the folder was removed, or takes no
    // more files), instead of one box for every program left.
    std::optional<std::filesystem::path> failedFolder_;
    std::optional<std::uint16_t> toAnnounce_;
    std::optional<FileInHand> fileInHand_;
    std::optional<ProgramWriter> writer_;  // made at the first file, last to go
};

void RetrievalRun::execute() {
    using Ending = RunOutcome::Ending;

    if (!frontEnd_.store()) {
        outcome_.ending = Ending::StoreRejected;
        return;
    }
    if (frontEnd_.inputs().programs.empty() &&
        frontEnd_.inputs().startProgram > frontEnd_.inputs().endProgram) {
        frontEnd_.errorBox(texts::kRangeReversed);
        status(texts::kReady);
        outcome_.ending = Ending::RangeRejected;
        return;
    }
    if (out_.initMIDIOut() == MIDI_ERROR) {
        frontEnd_.portRefused(exchange::PortDirection::Output, texts::kOutputOpenFailed);
        outcome_.ending = Ending::OutputOpenFailed;
        return;
    }
    if (in_.initMIDIIn() == MIDI_ERROR) {
        frontEnd_.portRefused(exchange::PortDirection::Input, texts::kInputOpenFailed);
        outcome_.ending = Ending::InputOpenFailed;
        return;
    }
    // The fields are read and judged a second time, now that the ports are
    // open (the ports' dialogs may have run meanwhile): from here on
    // the run uses the fields as this store leaves them, and one that no
    // longer passes ends the run with its prompt before any request. With
    // nothing changed since the first store it passes as that one did.
    if (!frontEnd_.store()) {
        outcome_.ending = Ending::StoreRejected;
        return;
    }
    // From here on the run has its ports and ends with its summary, even
    // before its first program.
    ProgramOrder order(frontEnd_.inputs());
    outcome_.programsAsked = order.asked(order.program());

    // Said once, not once for every program. A comparison writes nothing.
    if (const auto missing =
            backup_ != nullptr ? std::nullopt : missingDestination(frontEnd_.inputs().destDir)) {
        if (!frontEnd_.createMissingFolder(*missing)) {
            outcome_.ending = Ending::DestinationRejected;
            return;
        }
        if (const auto problem = createDestination(frontEnd_.inputs().destDir)) {
            frontEnd_.errorBox(*problem);
            outcome_.ending = Ending::DestinationRejected;
            return;
        }
    }
    if (const auto problem =
            backup_ != nullptr
                ? std::nullopt
                : destinationProblem(frontEnd_.inputs().destDir, device_.fileNames().extension())) {
        frontEnd_.errorBox(*problem);
        outcome_.ending = Ending::DestinationRejected;
        return;
    }

    // Stop is there to be pressed from the flush on.
    frontEnd_.portsOpened();
    status(texts::kFlushing);
    g_stopRequested = 0;
    frontEnd_.runActive(true);

    // The run is over for the front end however it is left; an exception
    // is reported by the front end only after that.
    struct RunEnded {
        RetrievalFrontEnd& frontEnd;
        ~RunEnded() { frontEnd.runActive(false); }
    } runEnded{frontEnd_};

    if (!flushInput()) {
        // No program was asked for yet, so the abort names none.
        status(texts::kAbortedBeforeAny);
        outcome_.ending = Ending::Stopped;
        return;
    }

    outcome_.ending = Ending::Completed;
    outcome_.programsAsked = order.asked(order.program());
    frontEnd_.progress(0, outcome_.programsAsked);
    try {
        for (; order.more(); order.next()) {
            const std::uint16_t program = order.program();
            outcome_.programsAsked = order.asked(program);
            if (const ProgramEnd end = retrieveProgram(program); end != ProgramEnd::Next) {
                finishFiles();
                outcome_.ending =
                    end == ProgramEnd::NoResponse ? Ending::NoResponse : Ending::Disconnected;
                return;
            }
            outcome_.programsAsked = order.asked(program);
            frontEnd_.progress(order.done() + 1u, outcome_.programsAsked);
            frontEnd_.pump();
            if (g_stopRequested != 0) {
                finishFiles();
                status(texts::aborted(program));
                outcome_.ending = Ending::Stopped;
                return;
            }
        }
        finishFiles();
    } catch (const FolderGaveUp&) {
        finishFiles();
        outcome_.ending = Ending::FolderFailed;
    }
}

// Discards whatever is waiting, until nothing has arrived for a second, and
// for ten seconds at most of input that keeps coming: then the run goes on,
// and each program's waits take only what belongs to it. The front end's
// input is handled before the flush, after every block and when the flush
// ends, quiet or not (Stop, closing, Ctrl-C), so that a stop that came
// while the ports opened or the flush waited asks for no program; false
// when Stop was pressed.
bool RetrievalRun::flushInput() {
    const std::uint32_t start = GetTickCount();
    for (bool quiet = false;;) {
        frontEnd_.pump();
        if (g_stopRequested != 0) {
            return false;
        }
        const std::uint32_t elapsed = GetTickCount() - start;  // across a wrap too
        if (quiet || elapsed >= kFlushLimitMs) {
            return true;
        }
        char* data = in_.getSysExPacket(std::min(kFlushTimeoutMs, kFlushLimitMs - elapsed));
        quiet = data == nullptr;
        in_.freeSysExPacket(data);
    }
}

// Lost bytes and, in a verified run, answers that differ are dealt with by
// the reader: what it ends with is this program's ending.
RetrievalRun::ProgramEnd RetrievalRun::retrieveProgram(std::uint16_t program) {
    using Result = exchange::ProgramReader::Result;
    // With a file in hand the program is announced once its request has
    // gone out and that file is finished; else now, before the request.
    toAnnounce_ = program;
    if (!fileInHand_) {
        announce();
    }
    const Result result = reader_.read(program);
    announce();  // when nothing was sent

    // The packet goes back first, then the reply, however this is left.
    struct BlocksReleased {
        exchange::ProgramReader& reader;
        ~BlocksReleased() { reader.release(); }
    } blocksReleased{reader_};

    switch (result) {
        case Result::NoResponse:
            notSaved(program, failed(program, texts::kNoResponse));
            if (reader_.requestCameBack()) {
                frontEnd_.requestCameBack();
            } else if (exchange::otherPortsMayHoldTheDevice()) {
                frontEnd_.otherPortsMayHoldTheDevice();
            }
            return ProgramEnd::NoResponse;
        case Result::Disconnected:
            notSaved(program, failed(program, texts::disconnected(reader_.disconnection())));
            return ProgramEnd::Disconnected;
        case Result::Lost:
            notSaved(program, failed(texts::lostNotSaved(program, reader_.xrunsWhileRead())));
            outcome_.lost.push_back(program);
            break;
        case Result::AnswersDiffer:
            notSaved(program, failed(texts::answersDiffer(program)));
            break;
        case Result::InvalidData:
            notSaved(program, failed(program, texts::kInvalidData));
            break;
        case Result::PacketMissing:
            frontEnd_.programErrorBox(texts::kPacketMissing, program);
            notSaved(program, texts::ofProgram(program, texts::kPacketMissing));
            break;
        case Result::Complete:
            if (backup_ != nullptr) {
                compareProgram(program, reader_.dump());
            } else {
                saveProgram(program, reader_.dump(), reader_.packet());
            }
            break;
    }
    return ProgramEnd::Next;
}

void RetrievalRun::notSaved(std::uint16_t program, std::string why) {
    outcome_.notSaved.push_back(program);
    outcome_.whyNotSaved.push_back(std::move(why));
}

void RetrievalRun::saveProgram(std::uint16_t program, std::span<std::uint8_t> dump,
                               std::span<const std::uint8_t> packet) {
    std::uint16_t fileNumber = 0;
    if (const std::uint32_t saveAs = frontEnd_.inputs().saveAsProgram; saveAs != 0) {
        device_.renumber(dump, saveAs);
        fileNumber = static_cast<std::uint16_t>(saveAs);
    } else {
        fileNumber = device_.programNumber(dump);
    }
    programName_ = device_.programName(dump);
    fileName_ = programFileName(device_.fileNames(), destinationPrefix(frontEnd_.inputs().destDir),
                                programName_, fileNumber);

    status(texts::writing(fileName_));
    if (!writer_) {
        writer_.emplace(fileWrite_);
    }
    writer_->begin(fileName_, dump, packet);
    fileInHand_ =
        FileInHand{program, fileName_, reader_.answersAgreeing(), reader_.answersCompared()};
}

void RetrievalRun::finishFileInHand() {
    if (!fileInHand_) {
        return;
    }
    const FileInHand file = std::move(*fileInHand_);
    fileInHand_.reset();
    CFileException openError;
    if (!writer_->finish(&openError)) {
        const std::string reason = openError.m_lOsError > 0 ? systemErrorText(openError.m_lOsError)
                                                            : openError.reportText();
        notSaved(file.program,
                 texts::ofProgram(file.program, std::string(texts::kFileOpenFailed) + " " +
                                                    openError.m_strFileName + ": " + reason));
        // The last program of the run ends it anyway: its message is the
        // usual one.
        const std::filesystem::path folder = pathFromUtf8(file.fileName).parent_path();
        if (failedFolder_ == folder && file.program < frontEnd_.inputs().lastProgram()) {
            frontEnd_.fileOpenFailedAgain(texts::kFileOpenFailed, file.program,
                                          openError.m_strFileName, reason);
            throw FolderGaveUp{};
        }
        failedFolder_ = folder;
        frontEnd_.fileOpenFailed(texts::kFileOpenFailed, file.program, openError.m_strFileName,
                                 reason);
        return;
    }
    ++outcome_.programsSaved;
    status(file.answersCompared == 0
               ? texts::saved(file.fileName)
               : texts::savedVerified(file.fileName, file.answersAgreeing, file.answersCompared));
}

void RetrievalRun::announce() {
    if (!toAnnounce_) {
        return;
    }
    const std::uint16_t program = *toAnnounce_;
    toAnnounce_.reset();
    finishFileInHand();
    status(texts::retrieving(program));
}

void RetrievalRun::finishFiles() {
    if (fileInHand_) {
        // Nothing more is asked or read: the ports close (the output first,
        // as their destructors would) while the last file is written, since
        // a JACK client takes tens of milliseconds to go.
        out_.deinitMIDIOut();
        in_.deinitMIDIIn();
    }
    finishFileInHand();
    if (writer_) {
        writer_->syncFolders();
    }
}

void RetrievalRun::compareProgram(std::uint16_t program, std::span<const std::uint8_t> dump) {
    // The file the run would save the program to now, and the one it is
    // compared with, named by the number alone when its name has changed.
    const std::string name =
        device_.fileNames().fileName(device_.programName(dump), device_.programNumber(dump));
    const BackupFile* file = backup_->fileFor(program, name);
    if (file == nullptr) {
        failed(texts::noFileFor(program, backup_->folder()));
        outcome_.withoutFile.push_back(program);
        return;
    }
    if (!file->problem.empty()) {
        failed(texts::notComparedWith(program, file->path, file->problem));
        outcome_.badFile.push_back(program);
        return;
    }
    if (const auto difference =
            exchange::compareProgram(device_, reader_.answerBytes(), file->bytes)) {
        failed(texts::differsFrom(program, file->path, exchange::describe(*difference)));
        outcome_.differ.push_back(program);
        return;
    }
    status(texts::sameAs(program, file->path));
    ++outcome_.programsSame;
}

RunOutcome run(const device::DeviceModel& device, RetrievalFrontEnd& frontEnd,
               const BackupFolder* backup, ProgramWriter::FileWrite fileWrite) {
    RunOutcome outcome;
    try {
        RetrievalRun run(device, frontEnd, outcome, backup, std::move(fileWrite));
        run.execute();
    } catch (const CFileException& error) {
        // The run's objects are gone by now: the writer has finished (every
        // file it was given is in place, or as it was, and none is half
        // written), both ports are closed and every block is back.
        outcome.ending = RunOutcome::Ending::FileError;
        outcome.failure = error.reportText();
        frontEnd.reportFileException(error);
    } catch (const std::bad_alloc&) {
        outcome.ending = RunOutcome::Ending::OutOfMemory;
        outcome.failure = framework::kOutOfMemory;
        frontEnd.reportOutOfMemory();
    }
    return outcome;
}

}  // namespace

RunOutcome runRetrieval(RetrievalFrontEnd& frontEnd, const device::DeviceModel& device) {
    return run(device, frontEnd, nullptr, ProgramWriter::writeDurably);
}

RunOutcome runRetrieval(RetrievalFrontEnd& frontEnd, ProgramWriter::FileWrite fileWrite,
                        const device::DeviceModel& device) {
    return run(device, frontEnd, nullptr, std::move(fileWrite));
}

RunOutcome runComparison(RetrievalFrontEnd& frontEnd, const BackupFolder& backup,
                         const device::DeviceModel& device) {
    return run(device, frontEnd, &backup, ProgramWriter::writeDurably);
}

}  // namespace kelvara::retrieval
