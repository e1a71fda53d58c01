// What the simulated device sends for a program, and the file the run saves
// it to: what every test checks a saved file against, byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/gsp2101/gsp2101_model.h"
#include "device/gsp2101/simulated/program_bank.h"
#include "retrieval/program_file.h"

namespace kelvara::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The dump and, when the program's algorithm calls for one, the packet, as
// the device sends them for program `number` (1..256).
inline Bytes sentFor(int number) {
    Bytes bytes = sim::programDump(number - 1);
    if (sim::usesUserAlgorithm(number - 1)) {
        const Bytes packet = sim::algorithmPacket(number - 1);
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    }
    return bytes;
}

// The name, alone, of program `number`'s file when the program is named
// `name`: what a test names a program file of its own making.
inline std::string programFileNamed(const std::string& name, int number) {
    return device::gsp2101::model().fileNames().fileName(name, static_cast<std::uint16_t>(number));
}

// The file program `number` is saved to in `dest` (typed as in the dialog),
// under its own number or under `saveAs`: its name as the run says it
// (UTF-8), and as a path (on POSIX; on Windows a path made from a narrow
// string reads it in the ANSI code page, so the Windows tests take the name).
inline std::string programFileName(const std::string& dest, int number, int saveAs = 0) {
    const device::DeviceModel& model = device::gsp2101::model();
    return retrieval::programFileName(model.fileNames(), dest,
                                      model.programName(sim::programDump(number - 1)),
                                      static_cast<std::uint16_t>(saveAs != 0 ? saveAs : number));
}
inline std::filesystem::path programFile(const std::string& dest, int number, int saveAs = 0) {
    return programFileName(dest, number, saveAs);
}

}  // namespace kelvara::test
