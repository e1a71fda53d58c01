// The file class on Win32: a file handle opened with CreateFileW on the
// name's UTF-16 form, kept as a C runtime descriptor (_open_osfhandle) so
// that the class looks the same on every platform. Share modes are the
// system's own here, and mandatory.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstddef>

#include "platform/file/cfile.h"
#include "platform/file/native_path.h"
#include "platform/file/wide_text.h"
#include "platform/file/win32_error.h"

namespace {

DWORD desiredAccess(unsigned openFlags) {
    switch (openFlags & 0x3) {
        case CFile::modeWrite:
            return GENERIC_WRITE;
        case CFile::modeReadWrite:
            return GENERIC_READ | GENERIC_WRITE;
        default:
            return GENERIC_READ;
    }
}

// Others may delete or rename a file we share with them as much as read it.
DWORD shareMode(unsigned openFlags) {
    switch (openFlags & 0x70) {
        case CFile::shareDenyWrite:
            return FILE_SHARE_READ;
        case CFile::shareDenyRead:
            return FILE_SHARE_WRITE;
        case CFile::shareDenyNone:
            return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        default:
            return 0;  // shareExclusive, shareCompat
    }
}

DWORD creationDisposition(unsigned openFlags) {
    if ((openFlags & CFile::modeCreateNew) != 0) {
        return CREATE_NEW;
    }
    if ((openFlags & CFile::modeCreate) != 0) {
        return (openFlags & CFile::modeNoTruncate) != 0 ? OPEN_ALWAYS : CREATE_ALWAYS;
    }
    return OPEN_EXISTING;
}

[[noreturn]] void throwLastError(const std::string& fileName) {
    const long osError = lastErrno();
    throw CFileException(causeOfOsError(osError), osError, fileName);
}

bool isFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

}  // namespace

bool CFile::Open(const std::string& fileName, unsigned openFlags, CFileException* error) {
    const std::string path = fullPath(fileName);
    const auto fail = [&](int cause, long osError) {
        if (error != nullptr) {
            *error = CFileException(cause, osError, path);
        }
        return false;
    };
    if (IsOpen()) {
        return fail(CFileException::invalidFile, EBUSY);  // close the open file first
    }
    if (fileName.find('\0') != std::string::npos) {
        return fail(CFileException::badPath, EINVAL);  // the name would be cut short
    }
    // Not inherited: no file is passed to children.
    const HANDLE handle = ::CreateFileW(
        wideFromUtf8(nativePath(fileName)).c_str(), desiredAccess(openFlags), shareMode(openFlags),
        nullptr, creationDisposition(openFlags), FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        long osError = lastErrno();
        // Windows refuses a folder's name as it refuses a file it may not
        // open; the reason is the one POSIX gives.
        if (osError == EACCES && isFolder(nativePath(fileName))) {
            osError = EISDIR;
        }
        return fail(causeOfOsError(osError), osError);
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return fail(CFileException::tooManyOpenFiles, EMFILE);
    }
    m_hFile = fd;
    m_strFileName = path;
    return true;
}

void CFile::Write(const void* buffer, unsigned count) {
    if (!IsOpen()) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    DWORD left = count;
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteFile(handleOf(m_hFile), bytes, left, &written, nullptr)) {
            throwLastError(m_strFileName);
        }
        if (written == 0) {
            throw CFileException(CFileException::diskFull, -1, m_strFileName);
        }
        bytes += written;
        left -= written;
    }
}

void CFile::Flush() {
    if (!IsOpen()) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    if (!::FlushFileBuffers(handleOf(m_hFile))) {
        throwLastError(m_strFileName);
    }
}

void CFile::SetLength(unsigned long long length) {
    if (!IsOpen()) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    const HANDLE handle = handleOf(m_hFile);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(length);
    LARGE_INTEGER at{};
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT) ||
        !::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
        throwLastError(m_strFileName);
    }
    // The next write goes where the last one ended, as on every platform
    // (a gap left past a shorter end reads as zeros).
    if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN)) {
        throwLastError(m_strFileName);
    }
}

void CFile::Close() {
    if (!IsOpen()) {
        return;
    }
    const int fd = m_hFile;
    m_hFile = hFileNull;
    if (::_close(fd) != 0) {
        CFileException::ThrowOsError(errno);
    }
}

void CFile::Abort() noexcept {
    if (IsOpen()) {
        ::_close(m_hFile);
        m_hFile = hFileNull;
    }
}

void CFile::Rename(const std::string& oldName, const std::string& newName) {
    if (!::MoveFileExW(wideFromUtf8(nativePath(oldName)).c_str(),
                       wideFromUtf8(nativePath(newName)).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throwLastError(fullPath(oldName));
    }
}
