// Windows' access checks are its security descriptors, which a file's
// attributes do not show (a folder's read-only attribute means nothing for
// its files): whether something may be written is found out by opening it,
// and whether a folder takes new files by making one that goes again on
// closing.
#include <windows.h>

#include <cstdio>
#include <random>

#include "platform/file/folder_access.h"
#include "platform/file/native_path.h"
#include "platform/file/wide_text.h"
#include "platform/file/win32_error.h"

FolderLookup lookUpFolder(const std::string& folder) {
    const DWORD attributes = ::GetFileAttributesW(wideFromUtf8(nativePath(folder)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {static_cast<int>(lastErrno()), false};
    }
    return {0, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

FolderWriting folderWriting(const std::string& folder) {
    std::random_device random;
    char name[40];
    std::snprintf(name, sizeof name, "\\.kelvara-probe-%08x.tmp", random());
    const HANDLE probe =
        ::CreateFileW(wideFromUtf8(nativePath(folder) + name).c_str(), GENERIC_WRITE, 0, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return {static_cast<int>(lastErrno()), true};
    }
    ::CloseHandle(probe);
    return {};
}

bool mayWriteFile(const std::string& path) {
    const HANDLE file = ::CreateFileW(wideFromUtf8(nativePath(path)).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(file);
    return true;
}
