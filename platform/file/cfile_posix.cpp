#include "platform/file/cfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "platform/file/native_path.h"

namespace {

int accessFlags(unsigned openFlags) {
    switch (openFlags & 0x3) {
        case CFile::modeWrite:
            return O_WRONLY;
        case CFile::modeReadWrite:
            return O_RDWR;
        default:
            return O_RDONLY;
    }
}

int creationFlags(unsigned openFlags) {
    if ((openFlags & CFile::modeCreateNew) != 0) {
        return O_CREAT | O_EXCL;
    }
    if ((openFlags & CFile::modeCreate) != 0) {
        return (openFlags & CFile::modeNoTruncate) != 0 ? O_CREAT : O_CREAT | O_TRUNC;
    }
    return 0;
}

bool sharesWithOthers(unsigned openFlags) {
    return (openFlags & 0x70) == CFile::shareDenyNone;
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

    const int flags = accessFlags(openFlags) | creationFlags(openFlags) | O_CLOEXEC;
    const bool truncates = (flags & O_TRUNC) != 0;
    // The lock must be taken before an existing file is truncated, or an
    // open refused for sharing would still have destroyed the content.
    int fd = ::open(nativePath(fileName).c_str(), flags & ~O_TRUNC, 0666);
    if (fd < 0) {
        const int osError = errno;
        return fail(CFileException::OsErrorToException(osError), osError);
    }
    if (!sharesWithOthers(openFlags) && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int osError = errno;
        ::close(fd);
        return fail(CFileException::OsErrorToException(osError), osError);
    }
    if (truncates && ::ftruncate(fd, 0) != 0) {
        const int osError = errno;
        ::close(fd);
        return fail(CFileException::OsErrorToException(osError), osError);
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
    std::size_t left = count;
    // A regular file takes a write whole unless it runs out of room; what
    // is left after a short write is offered once more so that the error
    // behind it is the one reported.
    while (left > 0) {
        const ssize_t written = ::write(m_hFile, bytes, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        if (written == 0) {
            throw CFileException(CFileException::diskFull, -1, m_strFileName);
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
}

void CFile::Flush() {
    if (!IsOpen()) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    if (::fsync(m_hFile) != 0) {
        CFileException::ThrowOsError(errno, m_strFileName);
    }
}

void CFile::SetLength(unsigned long long length) {
    if (!IsOpen()) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    if (::ftruncate(m_hFile, static_cast<off_t>(length)) != 0) {
        CFileException::ThrowOsError(errno, m_strFileName);
    }
}

void CFile::Close() {
    if (!IsOpen()) {
        return;
    }
    const int fd = m_hFile;
    m_hFile = hFileNull;
    // On this platform the descriptor is gone even when close reports an
    // error, so it is never closed twice.
    if (::close(fd) != 0 && errno != EINTR) {
        CFileException::ThrowOsError(errno);
    }
}

void CFile::Abort() noexcept {
    if (IsOpen()) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}

void CFile::Rename(const std::string& oldName, const std::string& newName) {
    if (std::rename(nativePath(oldName).c_str(), nativePath(newName).c_str()) != 0) {
        CFileException::ThrowOsError(errno, fullPath(oldName));
    }
}
