/*
 * Names a program file and writes its content, handing the write to safeReplace as a callback that
 * fills whichever file it is given.
 */
#include "retrieval/program_file.h"

#include "platform/file/cfile.h"
#include "platform/file/safe_replace.h"

namespace kelvara::retrieval {

std::string programFileName(const device::FileNamePattern& names, const std::string& directory,
                            const std::string& name, std::uint16_t number) {
    // Nothing is put between the two parts, so directory must be empty or end with a separator, as
    // destinationPrefix leaves it.
    return directory + names.fileName(name, number);
}

bool writeProgramFile(CFile& file, const std::string& fileName, std::span<const std::uint8_t> dump,
                      std::span<const std::uint8_t> packet, CFileException* openError,
                      platform::FolderSync folderSync) {
    // A failed write never costs the user the backup it was to replace.
    return platform::safeReplace(
        file, fileName,
        [&](CFile& content) {
            content.Write(dump.data(), static_cast<unsigned>(dump.size()));
            // Without a packet the file ends with the dump's last byte.
            if (!packet.empty()) {
                content.Write(packet.data(), static_cast<unsigned>(packet.size()));
            }
        },
        openError, folderSync);
}

}  // namespace kelvara::retrieval
