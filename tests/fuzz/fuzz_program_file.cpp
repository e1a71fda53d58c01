// Arbitrary file contents through the split into System Exclusive messages,
// the program-file check and the renumbering a send applies. Whatever is
// accepted must be the file's bytes exactly, cut into whole messages that a
// device takes as they are; whatever is refused must leave nothing to send.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/gsp2101/gsp2101_model.h"
#include "restore/program_file_messages.h"

namespace {

using namespace kelvara::restore;

void check(bool rule) {
    if (!rule) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    SplitMessages split = splitSysExMessages(bytes);
    if (!split.problem.empty()) {
        check(split.messages.empty());
        return 0;
    }
    Bytes joined;
    for (const Bytes& message : split.messages) {
        check(message.size() >= 2 && message.size() <= kLongestMessage);
        check(message.front() == 0xF0 && message.back() == 0xF7);
        check(std::all_of(message.begin() + 1, message.end() - 1,
                          [](std::uint8_t b) { return b < 0x80; }));
        joined.insert(joined.end(), message.begin(), message.end());
    }
    check(joined == Bytes(bytes.begin(), bytes.end()));

    if (!programFileProblem(kelvara::device::gsp2101::model(), split.messages).empty()) {
        return 0;
    }
    Bytes& dump = split.messages.front();
    check(dump.size() >= kelvara::device::gsp2101::kShortestDump);
    check(kelvara::device::gsp2101::isProgramDump(dump));
    const bool packet = kelvara::device::gsp2101::needsAlgorithmPacket(dump);
    check(split.messages.size() == (packet ? 2u : 1u));

    // Renumbering touches the bank and number bytes and nothing else, and
    // leaves data bytes there, so the message stays one a device takes.
    const Bytes before = dump;
    const std::uint32_t slot = 1 + data[size / 2] % 200;
    kelvara::device::gsp2101::renumberDump(dump, slot);
    check(kelvara::device::gsp2101::dumpProgramNumber(dump) == slot);
    for (std::size_t i = 0; i < dump.size(); ++i) {
        check(i == 7 || i == 8 || dump[i] == before[i]);
    }
    check(dump[7] < 0x80 && dump[8] < 0x80);
    return 0;
}
