#include "restore/program_file_messages.h"

#include <algorithm>
#include <utility>

#include "restore/dump_view.h"
#include "restore/send_texts.h"
#include "retrieval/dump_message.h"

namespace kelvara::restore {
namespace {

constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;
constexpr std::uint8_t kFirstStatusByte = 0x80;

SplitMessages refused(std::string problem) {
    return {{}, std::move(problem)};
}

}  // namespace

SplitMessages splitSysExMessages(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return refused(texts::kEmptyFile);
    }
    SplitMessages split;
    bool inMessage = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t byte = bytes[i];
        if (!inMessage) {
            if (byte != kSysExStart) {
                return refused(i == 0 ? texts::noF0AtStart(byte) : texts::outsideMessage(i, byte));
            }
            inMessage = true;
            start = i;
            continue;
        }
        if (i - start + 1 > kLongestMessage) {
            return refused(texts::messageTooLong(start, kLongestMessage));
        }
        if (byte == kSysExEnd) {
            split.messages.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(i + 1));
            inMessage = false;
        } else if (byte == kSysExStart) {
            return refused(texts::newMessageInside(start, i));
        } else if (byte >= kFirstStatusByte) {
            return refused(texts::statusByteInside(start, i, byte));
        }
    }
    if (inMessage) {
        return refused(texts::noF7AtEnd(start));
    }
    return split;
}

std::string programFileProblem(const std::vector<Bytes>& messages) {
    if (messages.empty()) {
        return texts::kEmptyFile;
    }
    const Bytes& dump = messages.front();
    const auto& header = retrieval::kProgramDumpHeader;
    if (dump.size() < header.size() || !std::equal(header.begin(), header.end(), dump.begin())) {
        return texts::kNotAProgramFile;
    }
    if (dump.size() < kShortestDump) {
        return texts::dumpTooShort(dump.size());
    }
    const bool packetExpected = retrieval::needsAlgorithmPacket(ConstDumpView(dump).block());
    const std::size_t expected = packetExpected ? 2 : 1;
    if (messages.size() < expected) {
        return texts::kPacketMissing;
    }
    if (messages.size() > expected) {
        return texts::extraMessages(messages.size() - expected, packetExpected);
    }
    return {};
}

}  // namespace kelvara::restore
