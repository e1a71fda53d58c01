// Arbitrary received blocks, taken as the port takes them, through the
// reading of program dumps and the
// building of program file names. The block's buffer is exactly as large as
// its recorded bytes, while its header may claim a larger buffer or more
// recorded bytes than it holds, so any read past what was received lands
// in AddressSanitizer's guard zone. Every result is checked against the
// rules it must keep.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "device/gsp2101/gsp2101_model.h"
#include "platform/midi/winmm/mmsystem.h"
#include "retrieval/program_file.h"
#include "win_midi/received_bytes.h"

namespace {

using namespace kelvara::device::gsp2101;
using kelvara::device::MessageFault;
using kelvara::retrieval::programFileName;
using kelvara::win_midi::receivedBytes;

void check(bool rule) {
    if (!rule) {
        __builtin_trap();
    }
}

bool isValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC2 ? 2
                                                  : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint8_t shape = input[0];
    const std::uint32_t saveAs = input[1] + 1u;  // 1 to 256
    const std::vector<char> received(input + 2, input + size);
    const auto length = static_cast<DWORD>(received.size());

    std::vector<char> buffer = received;  // exactly the received bytes
    MIDIHDR block{};
    block.lpData = buffer.empty() ? nullptr : buffer.data();
    block.dwBufferLength = (shape & 1) != 0 ? 65536 : length;
    block.dwBytesRecorded = (shape & 2) != 0 ? 65536 : length;
    if ((shape & 3) == 3) {
        block.dwBufferLength = length;  // one of the two must tell the truth
    }
    const auto bytes = receivedBytes(block);
    const auto at = [&](std::size_t offset) {
        return static_cast<unsigned char>(received[offset]);
    };

    // The maker's id, never the two bytes after it; the marker; at least up
    // to the name field; a whole message, with data bytes alone between its
    // F0 and its F7.
    const bool devices = length >= 5 && at(0) == 0xF0 && at(1) == 0 && at(2) == 0 && at(3) == 0x10;
    const bool whole = length >= 2 && at(length - 1) == 0xF7 &&
                       std::all_of(received.begin() + 1, received.end() - 1,
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const bool dump = devices && length >= 13 && at(6) == 0x42;
    check(bytes.size() == length);
    check(isProgramDump(bytes) == (dump && whole));
    check(isProgramDump(bytes, dumpProgramNumber(bytes)) == isProgramDump(bytes));
    check(isAlgorithmPacket(bytes) == (devices && whole && !isProgramDump(bytes)));
    const MessageFault fault = programDumpFault(bytes);
    // A dump cut short is named at its length, every other fault at a byte
    // of the message.
    check(fault.kind == MessageFault::Kind::TooShort
              ? fault.offset == length
              : fault.offset < std::max<std::size_t>(length, 1));
    check(needsAlgorithmPacket(bytes) == (length > 10 && at(10) < 0x40));
    const std::uint16_t number = dumpProgramNumber(bytes);
    check(number >= 1 && number <= 384);

    const std::string name = dumpProgramName(bytes);
    check(name.find('\0') == std::string::npos && name.find('\r') == std::string::npos);
    check(length <= 12 ? name.empty() : name.size() <= (length - 12 + 1) / 2);
    // The F7 that ends the message is never a character of the name.
    if (length > 0 && at(length - 1) == 0xF7) {
        check(name.size() <= (length > 13 ? (length - 13 + 1) / 2 : 0));
    }

    const std::string directory = "d\\";
    const std::string fileName = programFileName(model().fileNames(), directory, name, number);
    const std::string ending = "(" + std::to_string(number) + ").gsp-2101";
    check(fileName.size() >= directory.size() + ending.size());
    check(fileName.compare(0, directory.size(), directory) == 0);
    check(fileName.compare(fileName.size() - ending.size(), ending.size(), ending) == 0);
    const std::string component =
        fileName.substr(directory.size(), fileName.size() - directory.size() - ending.size());
    check(isValidUtf8(component));
    check(component.find_first_of("\\/:") == std::string::npos);
    for (const char c : component) {
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    check(component.find("\xC2\x81") == std::string::npos &&
          component.find("\xC2\x9D") == std::string::npos);

    renumberDump(receivedBytes(block), saveAs);
    for (std::size_t i = 0; i < received.size(); ++i) {
        check(i == 7 || i == 8 || buffer[i] == received[i]);
    }
    if (length > 8) {
        check(dumpProgramNumber(bytes) == saveAs);
    }
    return 0;
}
