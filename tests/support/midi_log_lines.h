// A --log file read back: its lines, each split into its time and what it
// says, and the hexadecimal form its message lines give bytes in, for the
// tests of the log on the command lines and in the dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/midi/winmm/midi_bytes.h"

namespace kelvara::test {

struct MidiLogLine {
    double ms = 0;
    std::string what;  // "out F0 ...", "in F0 ...", or an event's text
};

// Null when `line` is not in the log's form: the milliseconds, right-aligned
// in six places, a point and three places, a space.
// (By hand: std::regex recurses once a character, and a dump's line is
// hundreds of kilobytes long.)
inline std::optional<MidiLogLine> parseMidiLogLine(const std::string& line) {
    const std::size_t point = line.find('.');
    if (point == std::string::npos || point < 6 || line.size() < point + 6 ||
        line[point + 4] != ' ') {
        return std::nullopt;
    }
    const std::size_t first = line.find_first_not_of(' ');
    const auto digits = [&](std::size_t from, std::size_t to) {
        return from < to && line.find_first_not_of("0123456789", from) >= to;
    };
    if (!digits(first, point) || !digits(point + 1, point + 4)) {
        return std::nullopt;
    }
    return MidiLogLine{std::stod(line.substr(first, point + 4 - first)), line.substr(point + 5)};
}

// "out F0 00 ... F7" for `bytes` sent, "in ..." for bytes received.
inline std::string midiLogMessage(const char* direction, std::span<const std::uint8_t> bytes) {
    std::string text = direction;
    for (const std::uint8_t byte : bytes) {
        text += ' ' + midi::hexByte(byte);
    }
    return text;
}

}  // namespace kelvara::test
