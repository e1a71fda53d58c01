#include "platform/file/cfile.h"
#include "platform/file/safe_replace.h"
#include "retrieval/program_file.h"

namespace kelvara::retrieval {

bool writeProgramFile(CFile& file, const std::string& fileName, std::span<const std::uint8_t> dump,
                      std::span<const std::uint8_t> packet, CFileException* openError) {
    // A failed write never costs the user the backup it was to replace.
    return safeReplace(
        file, fileName,
        [&](CFile& content) {
            content.Write(dump.data(), static_cast<unsigned>(dump.size()));
            if (!packet.empty()) {
                content.Write(packet.data(), static_cast<unsigned>(packet.size()));
            }
        },
        openError);
}

}  // namespace kelvara::retrieval
