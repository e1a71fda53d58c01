#include "restore/send_run.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "exchange/exchange_texts.h"
#include "exchange/program_comparison.h"
#include "exchange/program_reader.h"
#include "exchange/stop_flag.h"
#include "platform/clock/clock.h"
#include "platform/midi/winmm/midi_bytes.h"
#include "restore/read_back.h"
#include "restore/send_texts.h"
#include "win_midi/win_midi_in.h"
#include "win_midi/win_midi_out.h"

namespace kelvara::restore {
namespace {

// How long a message may take to go out: twice its time on a MIDI cable
// (3,125 bytes a second) and five seconds more. A driver that reports a
// message done once it has handed it on takes far less; one that never
// reports it must not hang the send.
constexpr std::uint32_t kSentWaitBaseMs = 5000;
using midi::kCableMicrosPerByte;

// A pause that Stop ends is cut in slices this long, with the front end's
// input handled after each.
constexpr std::uint32_t kPauseSliceMs = 50;

std::uint32_t sentWaitMs(std::size_t length) {
    return kSentWaitBaseMs +
           static_cast<std::uint32_t>((2 * length * kCableMicrosPerByte + 999) / 1000);
}

class SendRun {
  public:
    SendRun(SendFrontEnd& frontEnd, const SendRequest& request, SendOutcome& outcome,
            const device::DeviceModel& device)
        : frontEnd_(frontEnd), request_(request), outcome_(outcome), device_(device) {}

    void execute();

  private:
    void status(const std::string& text) {
        frontEnd_.setStatus(text);
        frontEnd_.show();
    }
    // Every file from `first` on that has no reason yet gets `reason`.
    void leaveOut(std::size_t first, const std::string& reason);
    // False when the output failed: the run ends.
    bool sendFile(WinMIDIOut& out, const PlannedFile& file, SendOutcome::File& result);
    // The front end's input handled; true when Stop was pressed.
    bool stopRequested() {
        frontEnd_.pump();
        return g_stopRequested != 0;
    }
    // The pause after a file's last message, before the next file; true
    // when Stop ended it.
    bool pausedUntilStop();
    // The file's slot read back and compared with what was sent.
    void verifyFile(exchange::ProgramReader& reader, const PlannedFile& file,
                    SendOutcome::File& result);

    SendFrontEnd& frontEnd_;
    const SendRequest& request_;
    SendOutcome& outcome_;
    const device::DeviceModel& device_;
    std::vector<PlannedFile> files_;  // the planned ones, in order
    std::vector<std::size_t> index_;  // each one's place in the request
};

void SendRun::execute() {
    using Ending = SendOutcome::Ending;

    // Every file is read and checked before anything is sent.
    for (const std::string& path : request_.files) {
        FilePlan plan = planFile(device_, path, request_.asProgram);
        if (!plan.planned) {
            SendOutcome::File& result = outcome_.files.emplace_back();
            result.path = path;
            result.reason = plan.reason;
            frontEnd_.errorBox(plan.reason);
            continue;
        }
        if (plan.otherMakers != 0) {
            status(texts::otherMakersSkipped(path, plan.otherMakers));
        }
        // A bank's programs go out one after the other, as files do.
        for (PlannedFile& program : plan.programs) {
            SendOutcome::File& result = outcome_.files.emplace_back();
            result.path = program.path;
            result.program = program.program;
            result.ofBank = plan.bank;
            index_.push_back(outcome_.files.size() - 1);
            files_.push_back(std::move(program));
        }
    }
    if (files_.empty()) {
        outcome_.ending = Ending::NothingToSend;
        return;
    }
    if (!frontEnd_.confirm(files_)) {
        leaveOut(0, texts::kNotSentDeclined);
        outcome_.ending = Ending::Declined;
        return;
    }

    WinMIDIOut out(0);
    if (out.initMIDIOut() == MIDI_ERROR) {
        frontEnd_.portRefused(exchange::PortDirection::Output, exchange::texts::kOutputOpenFailed);
        leaveOut(0, texts::kNotSentNoOutput);
        outcome_.ending = Ending::OutputOpenFailed;
        return;
    }

    // Read back through the input, when verifying: opened before anything
    // goes out, so that a send that cannot be checked sends nothing.
    WinMIDIIn in(0);
    if (request_.verify && in.initMIDIIn() == MIDI_ERROR) {
        frontEnd_.portRefused(exchange::PortDirection::Input, exchange::texts::kInputOpenFailed);
        leaveOut(0, texts::kNotSentNoInput);
        outcome_.ending = Ending::InputOpenFailed;
        return;
    }
    exchange::ProgramReader reader(
        device_, in, out, [this](const std::string& text) { status(text); }, false);

    g_stopRequested = 0;
    frontEnd_.portsOpened();
    frontEnd_.runActive(true);
    struct RunEnded {
        SendFrontEnd& frontEnd;
        ~RunEnded() { frontEnd.runActive(false); }
    } runEnded{frontEnd_};

    const auto total = static_cast<unsigned>(files_.size());
    frontEnd_.progress(0, total);
    // A stop that came while the files were read or the output opened sends
    // nothing; one that comes during a file ends the send after it.
    if (stopRequested()) {
        status(texts::stoppedBefore(files_.front().path));
        leaveOut(0, texts::kNotSentStopped);
        outcome_.ending = Ending::Stopped;
        return;
    }
    for (std::size_t k = 0; k < files_.size(); ++k) {
        if (!sendFile(out, files_[k], outcome_.files[index_[k]])) {
            leaveOut(index_[k] + 1, texts::kNotSentAfterFailure);
            outcome_.ending = Ending::OutputFailed;
            return;
        }
        if (request_.verify) {
            // The device stores what it received before it is asked for it;
            // its answer shows it is done, so no pause follows the reading.
            platform::clock().sleep(request_.pauseMs);
            verifyFile(reader, files_[k], outcome_.files[index_[k]]);
        }
        frontEnd_.progress(static_cast<unsigned>(k + 1), total);
        const bool pauseFollows = k + 1 < files_.size() && !request_.verify;
        if (stopRequested() || (pauseFollows && pausedUntilStop())) {
            status(texts::stopped(files_[k].path));
            leaveOut(index_[k] + 1, texts::kNotSentStopped);
            outcome_.ending = Ending::Stopped;
            return;
        }
    }
    outcome_.ending = Ending::Completed;
}

bool SendRun::pausedUntilStop() {
    const std::uint32_t start = GetTickCount();
    for (;;) {
        const std::uint32_t elapsed = GetTickCount() - start;  // across a wrap too
        if (elapsed >= request_.pauseMs) {
            return false;
        }
        platform::clock().sleep(std::min(kPauseSliceMs, request_.pauseMs - elapsed));
        if (stopRequested()) {
            return true;
        }
    }
}

void SendRun::leaveOut(std::size_t first, const std::string& reason) {
    for (std::size_t i = first; i < outcome_.files.size(); ++i) {
        SendOutcome::File& file = outcome_.files[i];
        if (!file.sent && file.reason.empty()) {
            file.reason = reason;
        }
    }
}

bool SendRun::sendFile(WinMIDIOut& out, const PlannedFile& file, SendOutcome::File& result) {
    status(texts::sending(file.path, file.program));
    // A device that went away takes nothing more; what went out since it
    // did reached no one, so the file is not sent.
    const auto deviceGone = [&] {
        const auto what = out.disconnection();
        if (what) {
            result.reason = texts::unableToSend(file.path, exchange::texts::disconnected(*what));
            frontEnd_.errorBox(result.reason);
        }
        return what.has_value();
    };
    for (std::size_t m = 0; m < file.messages.size(); ++m) {
        if (deviceGone())
            return false;
        const Bytes& message = file.messages[m];
        // One message in one piece; the lengths were checked when the file
        // was read.
        if (out.sendRaw(message.data(), static_cast<std::uint16_t>(message.size())) == MIDI_ERROR) {
            result.reason = texts::outputRefused(file.path, m + 1, file.messages.size());
            frontEnd_.errorBox(result.reason);
            return false;
        }
        const std::uint32_t limitMs = sentWaitMs(message.size());
        if (out.waitForSent(limitMs) == MIDI_ERROR) {
            result.reason = texts::outputStuck(file.path, (limitMs + 999) / 1000);
            frontEnd_.errorBox(result.reason);
            return false;
        }
        // The device stores what it received before the next message of the
        // file comes; the pause before the next file is the loop's, and the
        // last file has none. A file's messages go out whole, as a device
        // that has a dump waits for its packet: Stop waits for this pause.
        if (m + 1 < file.messages.size()) {
            platform::clock().sleep(request_.pauseMs);
        }
    }
    // The driver tells a broken connection from its own thread: the last
    // message's done notification may come first.
    if (deviceGone())
        return false;
    result.sent = true;
    status(texts::sent(file.path, file.program));
    return true;
}

void SendRun::verifyFile(exchange::ProgramReader& reader, const PlannedFile& file,
                         SendOutcome::File& result) {
    using Result = exchange::ProgramReader::Result;
    // What was sent, renumbered as it went, is what the slot must hold.
    Bytes sent;
    for (const Bytes& message : file.messages) {
        sent.insert(sent.end(), message.begin(), message.end());
    }
    const ReadBack back = readBack(device_, sent, [&](unsigned reading) {
        status(reading == 1 ? texts::readingBack(file.path, file.program)
                            : texts::readingBackAgain(file.path, file.program, reading));
        SlotReading slot;
        slot.result = reader.read(file.program);
        struct BlocksReleased {
            exchange::ProgramReader& reader;
            ~BlocksReleased() { reader.release(); }
        } blocksReleased{reader};
        if (slot.result == Result::Complete) {
            slot.bytes = reader.answerBytes();
        }
        return slot;
    });

    const auto notReadBack = [&](const std::string& why) {
        result.mismatch = texts::notReadBack(file.path, file.program, why);
    };
    switch (back.verdict) {
        case ReadBack::Verdict::AsSent:
            result.verified = true;
            status(texts::verified(file.path, file.program));
            return;
        case ReadBack::Verdict::NotAsSent:
            result.mismatch =
                texts::notAsSent(file.path, file.program, exchange::describe(back.difference));
            break;
        case ReadBack::Verdict::AnswersDiffer:
            notReadBack(texts::kAnswersDiffer);
            break;
        case ReadBack::Verdict::NotRead:
            switch (back.failure) {
                case Result::NoResponse:
                    notReadBack(texts::kNoResponse);
                    break;
                case Result::Disconnected:
                    notReadBack(exchange::texts::disconnected(reader.disconnection()));
                    break;
                case Result::InvalidData:
                    notReadBack(texts::kDumpNotReadBack);
                    break;
                case Result::PacketMissing:
                    notReadBack(texts::kPacketNotReadBack);
                    break;
                case Result::Lost:
                case Result::AnswersDiffer:  // never: each reading is one answer
                case Result::Complete:       // never: a reading that ended whole
                    notReadBack(texts::kDataLost);
                    break;
            }
            break;
    }
    frontEnd_.errorBox(result.mismatch);
}

}  // namespace

unsigned SendOutcome::mismatchCount() const {
    return static_cast<unsigned>(std::count_if(files.begin(), files.end(), [](const File& file) {
        return file.sent && !file.mismatch.empty();
    }));
}

unsigned SendOutcome::sentCount() const {
    return static_cast<unsigned>(
        std::count_if(files.begin(), files.end(), [](const File& file) { return file.sent; }));
}

SendOutcome runSend(SendFrontEnd& frontEnd, const SendRequest& request,
                    const device::DeviceModel& device) {
    SendOutcome outcome;
    try {
        SendRun run(frontEnd, request, outcome, device);
        run.execute();
    } catch (const std::bad_alloc&) {
        // The run's port and buffers are released by now.
        outcome.ending = SendOutcome::Ending::OutOfMemory;
        for (SendOutcome::File& file : outcome.files) {
            if (!file.sent && file.reason.empty()) {
                file.reason = texts::kOutOfMemory;
            }
        }
        frontEnd.errorBox(texts::kOutOfMemory);
    }
    return outcome;
}

}  // namespace kelvara::restore
