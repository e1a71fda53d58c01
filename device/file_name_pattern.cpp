#include "device/file_name_pattern.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <utility>

#include "platform/file/ansi_code_page.h"

namespace kelvara::device {
namespace {

constexpr char kStandIn = '_';

bool isPathCharacter(char c) {
    return c == '\\' || c == '/' || c == ':';
}

// Control characters would reach a terminal raw wherever the name is shown
// (an escape sequence retitles or clears it, a newline splits a status
// line). The five bytes Windows-1252 leaves undefined read as C1 controls.
bool isControlCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
           byte == 0x90 || byte == 0x9D;
}

bool isRefusedOnWindows(char c) {
    return c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The digits that may follow COM or LPT in a device name: 0 to 9 and the
// superscripts 1, 2 and 3 (Windows-1252 0xB9, 0xB2, 0xB3), which Windows
// takes for the same devices.
bool isDeviceDigit(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= '0' && c <= '9') || byte == 0xB9 || byte == 0xB2 || byte == 0xB3;
}

// Windows opens a device, not a file, for a name whose part before its
// first dot, blanks at its end left out, is one of these.
bool isWindowsDeviceName(std::string_view fileName) {
    std::string base(fileName.substr(0, fileName.find('.')));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    std::transform(base.begin(), base.end(), base.begin(), upper);
    static constexpr std::array<std::string_view, 6> kDevices{"CON", "PRN",    "AUX",
                                                              "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kDevices.begin(), kDevices.end(), base) != kDevices.end()) {
        return true;
    }
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           isDeviceDigit(base[3]);
}

}  // namespace

FileNamePattern::FileNamePattern(std::string beforeNumber, std::string afterNumber,
                                 std::string extension)
    : beforeNumber_(std::move(beforeNumber)),
      afterNumber_(std::move(afterNumber)),
      extension_(std::move(extension)) {
    // Windows drops a dot or a blank at the end of a name: a name that ends
    // in its extension keeps its last character everywhere.
    assert(extension_.size() > 1 && extension_.front() == '.' && extension_.back() != '.' &&
           extension_.back() != ' ');
}

std::string FileNamePattern::fileName(const std::string& name, std::uint16_t number,
                                      FileSystemRules rules) const {
    const bool windows = rules == FileSystemRules::Windows;
    std::string component = name;
    for (char& c : component) {
        if (isPathCharacter(c) || isControlCharacter(c) || (windows && isRefusedOnWindows(c))) {
            c = kStandIn;
        }
    }
    std::string whole =
        component + beforeNumber_ + std::to_string(number) + afterNumber_ + extension_;
    if (windows && isWindowsDeviceName(whole)) {
        whole.insert(whole.begin(), kStandIn);
    }
    return ansiToUtf8(whole);
}

std::uint16_t FileNamePattern::numberInName(std::string_view fileName) const {
    const std::string suffix = afterNumber_ + extension_;
    if (!fileName.ends_with(suffix)) {
        return 0;
    }
    const std::string_view head = fileName.substr(0, fileName.size() - suffix.size());
    const std::size_t open = head.rfind(beforeNumber_);
    if (open == std::string_view::npos) {
        return 0;
    }
    const std::string_view digits = head.substr(open + beforeNumber_.size());
    if (digits.empty() || digits.front() == '0') {
        return 0;
    }
    std::uint16_t number = 0;
    const char* last = digits.data() + digits.size();
    const auto [end, error] = std::from_chars(digits.data(), last, number);
    return error == std::errc{} && end == last ? number : 0;
}

}  // namespace kelvara::device
