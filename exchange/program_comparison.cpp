/*
 * Finds the first byte where a program on the device and one in a file differ, and words the
 * difference for the user. compareProgram gathers the position, both names and both lengths and
 * picks one kind of difference; describe turns that into text and cleans the names only then, so
 * names are compared as the model gives them.
 */
#include "exchange/program_comparison.h"

#include <algorithm>

#include "device/device_model.h"
#include "platform/file/ansi_code_page.h"

namespace kelvara::exchange {
namespace {

// The name field of the dump that begins `bytes` (up to its F7).
std::string nameIn(const device::DeviceModel& model, std::span<const unsigned char> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), 0xF7);
    // The + 1 keeps the F7 in the span; without an F7 all the bytes are taken.
    const std::size_t length = end == bytes.end() ? bytes.size() : end - bytes.begin() + 1;
    return model.programName(bytes.first(length));
}

// As a terminal may show it: control characters become "_", as they do in
// file names.
std::string shown(const std::string& ansiName) {
    std::string text = ansiToUtf8(ansiName);
    // This runs on the UTF-8 text, where bytes of 0x80 and above belong to longer characters. The
    // cast keeps them: as a signed char they would be negative, count as below 0x20 and become
    // "_".
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '_');
    return text;
}

}  // namespace

std::optional<ProgramDifference> compareProgram(const device::DeviceModel& model,
                                                std::span<const unsigned char> device,
                                                std::span<const unsigned char> file) {
    // Stops at the end of the shorter range, so a file that is only the first 100 bytes of the
    // device's dump differs at byte 100.
    const auto [deviceAt, fileAt] =
        std::mismatch(device.begin(), device.end(), file.begin(), file.end());
    if (deviceAt == device.end() && fileAt == file.end()) {
        return std::nullopt;
    }
    ProgramDifference difference;
    difference.at = static_cast<std::size_t>(deviceAt - device.begin());
    difference.deviceName = nameIn(model, device);
    difference.fileName = nameIn(model, file);
    difference.deviceLength = device.size();
    difference.fileLength = file.size();
    // A different name is reported before a different length, whichever byte came first; the
    // position stays that of the first differing byte.
    if (difference.deviceName != difference.fileName) {
        difference.what = ProgramDifference::What::Name;
    } else if (device.size() != file.size()) {
        difference.what = ProgramDifference::What::Length;
    }
    return difference;
}

std::string describe(const ProgramDifference& difference) {
    std::string text = "at byte " + std::to_string(difference.at) + ": ";
    switch (difference.what) {
        case ProgramDifference::What::Name:
            return text + "the name (\"" + shown(difference.deviceName) + "\" on the device, \"" +
                   shown(difference.fileName) + "\" in the file)";
        case ProgramDifference::What::Length:
            return text + "the length (" + std::to_string(difference.deviceLength) +
                   " bytes on the device, " + std::to_string(difference.fileLength) +
                   " in the file)";
        case ProgramDifference::What::Data:
            break;
    }
    return text + "the data";
}

}  // namespace kelvara::exchange
