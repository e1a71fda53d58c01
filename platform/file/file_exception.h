// The file class's error: why an open, write, flush, rename or close failed,
// for which file, and the text the framework reports it with.
#pragma once

#include <exception>
#include <string>

class CFileException : public std::exception {
  public:
    // The causes and their order are the framework's; the report texts are
    // indexed by them.
    enum Cause {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, long osError = -1, std::string fileName = {});

    // The cause for an errno value of this platform.
    static int OsErrorToException(long osError);
    [[noreturn]] static void ThrowOsError(long osError, const std::string& fileName = {});

    // The framework's message box text for this error: the cause's text with
    // %1 replaced by the file's full path (its first 127 characters), or by
    // "an unnamed file" when the error names no file.
    std::string reportText() const;

    const char* what() const noexcept override { return "CFileException"; }

    int m_cause;
    long m_lOsError;  // the errno value behind the cause, -1 when none
    std::string m_strFileName;
};
