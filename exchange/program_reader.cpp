#include "exchange/program_reader.h"

#include <utility>

#include "exchange/exchange_texts.h"
#include "win_midi/win_midi_in.h"

namespace kelvara::exchange {
namespace {

// A program is asked for at most this often in one reading when its bytes
// were lost.
constexpr int kAttempts = 3;

std::vector<unsigned char> copyOf(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

ProgramReader::ProgramReader(WinMIDIIn& in, WinMIDIOut& out,
                             std::function<void(const std::string&)> status, bool verify)
    : status_(std::move(status)), verify_(verify), exchange_(in, out, status_), in_(in) {}

ProgramExchange::Result ProgramReader::readOnce(std::uint16_t program, bool& lost) {
    ProgramExchange::Result result = ProgramExchange::Result::NoResponse;
    // A loss of bytes that the driver reports while the exchange is going
    // (from the request to the end of its last wait) may have cut a hole in
    // any message of it, however whole it looks: the program is asked for
    // again instead, up to two more times.
    for (int attempt = 1;; ++attempt) {
        const std::uint32_t lossesBefore = in_.lossCount();
        result = exchange_.run(program);
        lost = in_.lossCount() != lossesBefore;
        // A device that went away is not asked again.
        if (!lost || attempt == kAttempts || result == ProgramExchange::Result::Disconnected) {
            return result;
        }
        exchange_.release();
        status_(texts::retrying(program));
    }
}

ProgramReader::Result ProgramReader::readingResult(std::uint16_t program) {
    bool lost = false;
    const ProgramExchange::Result result = readOnce(program, lost);
    // No response ends the run, a loss only the program: a loss that left
    // nothing to read is not a silent device.
    if (result == ProgramExchange::Result::NoResponse) {
        return Result::NoResponse;
    }
    if (result == ProgramExchange::Result::Disconnected) {
        return Result::Disconnected;
    }
    if (lost) {
        return Result::Lost;
    }
    switch (result) {
        case ProgramExchange::Result::InvalidData:
            return Result::InvalidData;
        case ProgramExchange::Result::PacketMissing:
            return Result::PacketMissing;
        default:
            return Result::Complete;
    }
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
    agreeing_ = compared_ = 0;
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
