/*
 * Turns an errno value into one of the framework's causes, and a cause into the sentence shown to
 * the user. ThrowOsError throws the mapped cause together with the raw number, so a catcher can
 * still branch on the errno; reportText later fills the cause's template with the shortened file
 * name.
 */
#include "platform/file/file_exception.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <utility>

namespace {

// The position is the Cause value, so a text must move together with its enumerator; a list one
// entry short would still compile and leave the last text empty.
constexpr std::array<std::string_view, 15> kCauseTexts = {
    "No error occurred.",
    "An unknown error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an invalid path.",
    "%1 could not be opened because there are too many open files.",
    "Access to %1 was denied.",
    "An invalid file handle was associated with %1.",
    "%1 could not be removed because it is the current directory.",
    "%1 could not be created because the directory is full.",
    "Seek failed on %1",
    "A hardware I/O error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "Disk full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};

constexpr std::size_t kMaxNameCharacters = 127;

// The first `count` characters of UTF-8 text; a character is never split, so
// the cut cannot leave a broken byte sequence in the message box.
std::string_view firstCharacters(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted. For "aéb" and a count of 2, the third
    // character starts at index 3, so the first 3 bytes are returned.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool startsCharacter = (byte & 0xC0) != 0x80;
        if (startsCharacter && characters++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

}  // namespace

CFileException::CFileException(int cause, long osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

int CFileException::OsErrorToException(long osError) {
    switch (osError) {
        case 0:
            return none;
        case ENOENT:
            return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return badPath;
        case EMFILE:
        case ENFILE:
            return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return accessDenied;
        case EBADF:
            return invalidFile;
        case EIO:
            return hardIO;
        case EWOULDBLOCK:
            return sharingViolation;
        case ENOSPC:
#ifdef EDQUOT  // Windows has no quota error of its own: its quota is ENOSPC
        case EDQUOT:
#endif
        case EFBIG:  // beyond the process's file size limit
            return diskFull;
        // Also reached by -1, the constructor's default, and by EEXIST, which only m_lOsError then
        // tells apart.
        default:
            return generic;
    }
}

void CFileException::ThrowOsError(long osError, const std::string& fileName) {
    throw CFileException(OsErrorToException(osError), osError, fileName);
}

std::string CFileException::reportText() const {
    // The sign is tested before the cast, which would turn -1 into a huge index; a cause outside 0
    // to 14 gets the generic text.
    const bool known = m_cause >= 0 && static_cast<std::size_t>(m_cause) < kCauseTexts.size();
    const std::string_view format = kCauseTexts[known ? m_cause : generic];
    const std::string_view name = m_strFileName.empty()
                                      ? std::string_view("an unnamed file")
                                      : firstCharacters(m_strFileName, kMaxNameCharacters);
    std::string text(format);
    // The text for none has no placeholder and stays as it is. A "%1" inside the file name is not
    // expanded again.
    if (const auto at = text.find("%1"); at != std::string::npos) {
        text.replace(at, 2, name);
    }
    return text;
}
