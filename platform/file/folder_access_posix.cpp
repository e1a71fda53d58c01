/*
 * Answers the folder questions from stat and access alone, without creating or opening anything.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file/folder_access.h"

FolderLookup lookUpFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return {errno, false};
    }
    return {0, S_ISDIR(info.st_mode)};
}

FolderWriting folderWriting(const std::string& folder) {
    if (::access(folder.c_str(), W_OK | X_OK) == 0) {
        return {};
    }
    // Saved before the second access call can overwrite it. On a read-only file system the files
    // are unwritable too.
    const int reason = errno;
    return {reason, reason != EROFS && ::access(folder.c_str(), X_OK) == 0};
}

bool mayWriteFile(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}
