#include "retrieval/destination.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/file/native_path.h"
#include "retrieval/program_file.h"
#include "retrieval/run_texts.h"

namespace kelvara::retrieval {
namespace {

bool endsWithSeparator(const std::string& text) {
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

bool namesFolder(const std::string& typed) {
    struct stat info {};
    return !typed.empty() && ::stat(nativePath(typed).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder the files go to, as a native path.
std::string folderOf(const std::string& typed) {
    if (endsWithSeparator(typed) || namesFolder(typed)) {
        return nativePath(typed);
    }
    return directoryOf(typed + "x");  // the folder of the text's last part
}

// A program file already in the folder that the run may replace.
bool holdsWritableProgramFile(const std::string& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        if (path.extension() == kProgramFileExtension && ::access(path.c_str(), W_OK) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string destinationPrefix(const std::string& typed) {
    if (endsWithSeparator(typed) || !namesFolder(typed)) {
        return typed;
    }
    const bool backslashes =
        typed.find('\\') != std::string::npos && typed.find('/') == std::string::npos;
    return typed + (backslashes ? "\\" : "/");
}

std::optional<std::string> destinationProblem(const std::string& typed) {
    const std::string folder = folderOf(typed);
    std::string shown = fullPath(folder);
    while (shown.size() > 1 && shown.back() == '/') {
        shown.pop_back();
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return texts::destinationRefused(
            shown, errno == ENOTDIR  ? "is not a folder"
                   : errno == ENOENT ? "does not exist"
                                     : "cannot be read: " + std::generic_category().message(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        return texts::destinationRefused(shown, "is not a folder");
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        const int reason = errno;
        if (reason == EROFS || (::access(folder.c_str(), X_OK) != 0) ||
            !holdsWritableProgramFile(folder)) {
            return texts::destinationRefused(
                shown, "cannot be written: " + std::generic_category().message(reason));
        }
    }
    return std::nullopt;
}

}  // namespace kelvara::retrieval
