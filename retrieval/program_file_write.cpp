#include "platform/file/cfile.h"
#include "platform/file/safe_replace.h"
#include "retrieval/dump_message.h"
#include "retrieval/program_file.h"

namespace kelvara::retrieval {

bool writeProgramFile(CFile& file, const std::string& fileName, const MIDIHDR& dump,
                      const MIDIHDR* packet, CFileException* openError) {
    // A failed write never costs the user the backup it was to replace.
    return safeReplace(
        file, fileName,
        [&](CFile& content) {
            content.Write(dump.lpData, readableBytes(dump));
            if (packet != nullptr) {
                content.Write(packet->lpData, readableBytes(*packet));
            }
        },
        openError);
}

}  // namespace kelvara::retrieval
