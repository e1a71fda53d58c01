/*
 * Reads a file whole through readWholeFile() and turns each way that can fail into a line of text,
 * so that the caller gets either the bytes or a reason.
 */
#include "restore/file_bytes.h"

#include <cerrno>
#include <cstring>

#include "platform/file/system_error.h"
#include "platform/file/whole_file.h"
#include "restore/send_texts.h"

namespace kelvara::restore {

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::size_t limit,
                                                       std::string& error) {
    WholeFile file = readWholeFile(path, limit);
    switch (file.problem) {
        case WholeFile::Problem::None:
            return std::move(file.bytes);
        case WholeFile::Problem::System:
            error = systemErrorText(file.error);
            break;
        case WholeFile::Problem::Folder:
            // This problem gets the system's words for EISDIR instead of file.error.
            error = std::strerror(EISDIR);
            break;
        case WholeFile::Problem::NotRegular:
            error = "not a regular file";
            break;
        case WholeFile::Problem::TooLarge:
            error = texts::fileTooLarge(limit);
            break;
    }
    // The failing cases above have set `error` by now; on success it is left untouched.
    return std::nullopt;
}

}  // namespace kelvara::restore
