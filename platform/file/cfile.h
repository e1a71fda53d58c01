// The framework's file class on this platform: an unbuffered file opened by
// name, written in calls that store everything asked or throw, and closed.
// One object may be opened and closed any number of times; the destructor
// closes what is still open, without throwing.
#pragma once

#include <string>

#include "platform/file/file_exception.h"

class CFile {
  public:
    // The framework's open flags and values.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,   // always so here: no file is passed to children
        modeCreate = 0x1000,      // create, or truncate an existing file
        modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's content
        typeText = 0x4000,        // no text translation on this platform
        typeBinary = 0x8000,
        // This platform's addition: create a file that does not exist yet.
        // The open fails when the name exists (a symbolic link included).
        modeCreateNew = 0x10000,
    };

    static constexpr int hFileNull = -1;

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile() { Abort(); }

    // Opens the file; backslashes in the name separate directories. Any share
    // mode but shareDenyNone holds an exclusive lock on the file while it is
    // open, and an open that meets another holder's lock fails with a sharing
    // violation (the lock is advisory: it keeps out openers that lock too).
    // False when it cannot be opened: then nothing was created, and `error`,
    // when given, holds the cause, the errno value and the full path.
    bool Open(const std::string& fileName, unsigned openFlags, CFileException* error = nullptr);

    // Stores all `count` bytes or throws CFileException naming the file; a
    // write that stores fewer bytes than asked has the cause disk full.
    void Write(const void* buffer, unsigned count);

    // Makes everything written so far durable on the disk; throws on failure.
    void Flush();

    // Cuts the file to `length` bytes (or grows it with zeros); the next
    // write goes to where the last one ended. Throws on failure.
    void SetLength(unsigned long long length);

    // The descriptor of the open file, for the platform's own calls.
    int GetHandle() const { return m_hFile; }

    // Closes the file. A failed close throws a CFileException that names no
    // file; the object is closed either way.
    void Close();

    // Closes the file if it is open, ignoring any error.
    void Abort() noexcept;

    bool IsOpen() const { return m_hFile != hFileNull; }

    // The full path of the open (or last opened) file.
    const std::string& GetFilePath() const { return m_strFileName; }

    // Renames a file; throws CFileException on failure. A rename onto an
    // existing file replaces it in one step.
    static void Rename(const std::string& oldName, const std::string& newName);

  private:
    int m_hFile = hFileNull;
    std::string m_strFileName;
};
