#include "retrieval/program_file.h"

#include <cstddef>

#include "platform/file/ansi_code_page.h"
#include "platform/file/cfile.h"
#include "platform/file/safe_replace.h"

namespace kelvara::retrieval {
namespace {

constexpr char kPathCharacterStandIn = '_';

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

}  // namespace

std::string programFileName(const std::string& directory, const std::string& name,
                            std::uint16_t number) {
    std::string component = name;
    for (char& c : component) {
        if (isPathCharacter(c) || isControlCharacter(c)) {
            c = kPathCharacterStandIn;
        }
    }
    return directory + ansiToUtf8(component) + "(" + std::to_string(number) + ")" +
           kProgramFileExtension;
}

bool writeProgramFile(CFile& file, const std::string& fileName, std::span<const std::uint8_t> dump,
                      std::span<const std::uint8_t> packet, CFileException* openError,
                      FolderSync folderSync) {
    // A failed write never costs the user the backup it was to replace.
    return safeReplace(
        file, fileName,
        [&](CFile& content) {
            content.Write(dump.data(), static_cast<unsigned>(dump.size()));
            if (!packet.empty()) {
                content.Write(packet.data(), static_cast<unsigned>(packet.size()));
            }
        },
        openError, folderSync);
}

}  // namespace kelvara::retrieval
