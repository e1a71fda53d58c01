/*
 * Brings Win32 error codes into one number space with errno values, then derives a cause or a text
 * from that single number. Codes with an errno counterpart are folded into it, often several to
 * one, so the original code is lost. The others are kept by adding kWin32ErrorBase, which lets the
 * later steps recognize them and recover the code.
 */
#include "platform/file/system_error.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/file/file_exception.h"
#include "platform/file/wide_text.h"
#include "platform/file/win32_error.h"

long errnoFromWin32(unsigned long win32Error) {
    switch (win32Error) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_CANNOT_MAKE:
        case ERROR_PRIVILEGE_NOT_HELD:
            return EACCES;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
        case ERROR_NOT_ENOUGH_QUOTA:
            return ENOSPC;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
            return EIO;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            // ERROR_SHARING_VIOLATION, 32, becomes 0x20000020 here; systemErrorText subtracts the
            // base to get 32 back.
            return kWin32ErrorBase + static_cast<long>(win32Error);
    }
}

// Call this straight after the failed call: another Win32 call on the same thread may overwrite
// the last error.
long lastErrno() {
    return errnoFromWin32(::GetLastError());
}

// Expects a value from errnoFromWin32, not a raw Win32 code. The codes picked out here have no
// errno in that switch, so they arrive with the base added.
int causeOfOsError(long osError) {
    switch (osError) {
        case kWin32ErrorBase + ERROR_SHARING_VIOLATION:
            return CFileException::sharingViolation;
        case kWin32ErrorBase + ERROR_LOCK_VIOLATION:
            return CFileException::lockViolation;
        // A character Windows' names may not hold (a program's name with a
        // "?" in it): Windows' own text says so, POSIX has no such error.
        case kWin32ErrorBase + ERROR_INVALID_NAME:
        case kWin32ErrorBase + ERROR_BAD_PATHNAME:
            return CFileException::badPath;
        default:
            return CFileException::OsErrorToException(osError);
    }
}

namespace {

// The system's text for a Win32 error, without the line break it ends with.
std::string win32Text(unsigned long win32Error) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the text itself and stores its
    // address here, hence the cast of a pointer to a pointer. LocalFree must release it.
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, win32Error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return "Windows error " + std::to_string(win32Error);
    }
    std::wstring_view text(buffer, length);
    // Spaces and full stops go as well as the line break, so "In use.\r\n" becomes "In use" and
    // can stand inside a longer message.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.remove_suffix(1);
    }
    // Converted before the buffer is freed, since `text` is only a view into it.
    std::string utf8 = utf8FromWide(text);
    ::LocalFree(buffer);
    return utf8;
}

}  // namespace

std::string systemErrorText(long error) {
    // The base itself counts as a Win32 value; anything below it is taken as an errno.
    if (error >= kWin32ErrorBase) {
        return win32Text(static_cast<unsigned long>(error - kWin32ErrorBase));
    }
    return std::strerror(static_cast<int>(error));
}
