#include "exchange/program_reader.h"

#include <algorithm>
#include <utility>

#include "exchange/exchange_texts.h"
#include "win_midi/win_midi_in.h"

namespace kelvara::exchange {
namespace {

std::vector<unsigned char> copyOf(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

ProgramReader::Result resultOf(ProgramExchange::Result result) {
    switch (result) {
        case ProgramExchange::Result::NoResponse:
            return ProgramReader::Result::NoResponse;
        case ProgramExchange::Result::InvalidData:
            return ProgramReader::Result::InvalidData;
        case ProgramExchange::Result::PacketMissing:
            return ProgramReader::Result::PacketMissing;
        case ProgramExchange::Result::Disconnected:
            return ProgramReader::Result::Disconnected;
        case ProgramExchange::Result::Complete:
            break;
    }
    return ProgramReader::Result::Complete;
}

}  // namespace

ProgramReader::ProgramReader(const device::DeviceModel& device, WinMIDIIn& in, WinMIDIOut& out,
                             std::function<void(const std::string&)> status, bool verify)
    : status_(std::move(status)), verify_(verify), exchange_(device, in, out, status_), in_(in) {}

ProgramReader::Result ProgramReader::readingResult(std::uint16_t program) {
    // Whole answers read while the server ran late, none of them confirmed yet.
    std::vector<Answer> candidates;
    unsigned silent = 0;      // readings that got nothing at all
    unsigned incomplete = 0;  // readings that got nothing whole while the server ran late
    for (unsigned reading = 1; reading <= kMostReadings; ++reading) {
        const std::uint32_t lossesBefore = in_.lossCount();
        const std::uint32_t xrunsBefore = in_.xrunCount();
        // The last reading that may be spent on a loss waits out the
        // device's silence; the others end soon after a loss that nothing
        // followed, so that the next reading follows at once.
        const auto quietAfterLoss = silent + 1 == kMostSilentReadings
                                        ? ProgramExchange::QuietAfterLoss::IsWaitedOut
                                        : ProgramExchange::QuietAfterLoss::EndsTheExchange;
        const ProgramExchange::Result result = exchange_.run(program, quietAfterLoss);
        ++readings_;
        // Whatever the driver reports from the request to the end of the
        // exchange's last wait may have cut a hole in any message of it,
        // however whole that looks.
        const bool lost = in_.lossCount() != lossesBefore;
        const std::uint32_t xruns = in_.xrunCount() - xrunsBefore;
        xruns_ += xruns;
        // A device that went away is not asked again.
        if (result == ProgramExchange::Result::Disconnected) {
            return Result::Disconnected;
        }
        if (!lost && xruns == 0) {
            return resultOf(result);  // nothing to doubt
        }
        if (result == ProgramExchange::Result::NoResponse) {
            // A loss that left nothing to read is still not a silent device,
            // but one that stays silent is: each such reading sat out the
            // reply wait.
            if (++silent == kMostSilentReadings) {
                return Result::NoResponse;
            }
        } else if (lost) {
            // Bytes came with a hole in them: asking again helps while the
            // losses are passing ones (a loaded machine, a moment's stop).
        } else if (result == ProgramExchange::Result::Complete) {
            Answer answer = held();
            if (std::ranges::find(candidates, answer) != candidates.end()) {
                return Result::Complete;  // two readings agree: the xruns cost nothing
            }
            candidates.push_back(std::move(answer));
        } else if (++incomplete == kMostIncompleteReadings) {
            // What came whole while the server only ran late is what it is.
            return resultOf(result);
        }
        if (reading == kMostReadings) {
            break;
        }
        exchange_.release();
        status_(lost ? texts::retrying(program) : texts::confirming(program));
    }
    exchange_.release();
    return Result::Lost;
}

ProgramReader::Answer ProgramReader::held() const {
    Answer answer{copyOf(exchange_.dump()), std::nullopt};
    if (const auto packet = exchange_.packet(); !packet.empty()) {
        answer.packet = copyOf(packet);
    }
    return answer;
}

std::vector<unsigned char> ProgramReader::answerBytes() const {
    std::vector<unsigned char> bytes = copyOf(exchange_.dump());
    const auto packet = exchange_.packet();
    bytes.insert(bytes.end(), packet.begin(), packet.end());
    return bytes;
}

ProgramReader::Result ProgramReader::read(std::uint16_t program) {
    agreeing_ = compared_ = readings_ = 0;
    xruns_ = 0;
    const Result first = readingResult(program);
    if (!verify_ || first != Result::Complete) {
        return first;
    }
    const Answer firstAnswer = held();
    status_(texts::verifying(program));
    const Result second = readingResult(program);
    if (second != Result::Complete) {
        return second;
    }
    if (held() == firstAnswer) {
        agreeing_ = compared_ = 2;
        return Result::Complete;
    }
    const Answer secondAnswer = held();
    status_(texts::askingAThirdTime(program));
    const Result third = readingResult(program);
    if (third != Result::Complete) {
        return third;
    }
    compared_ = 3;
    if (const Answer thirdAnswer = held();
        thirdAnswer == firstAnswer || thirdAnswer == secondAnswer) {
        agreeing_ = 2;
        return Result::Complete;
    }
    return Result::AnswersDiffer;
}

}  // namespace kelvara::exchange
