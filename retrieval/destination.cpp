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

// The folder the files go to, as a native path.
std::string folderOf(const std::string& typed) {
    return typed.empty() ? std::string(".") : nativePath(typed);
}

// The folder as the messages name it: its full path, without a final
// separator (the root stays "/").
std::string shownFolder(const std::string& folder) {
    std::string shown = fullPath(folder);
    while (shown.size() > 1 && shown.back() == '/') {
        shown.pop_back();
    }
    return shown;
}

// A program file already in the folder that the run may replace.
bool holdsWritableProgramFile(const std::string& folder, const std::string& extension) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        if (path.extension() == extension && ::access(path.c_str(), W_OK) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string destinationPrefix(const std::string& typed) {
    if (typed.empty() || endsWithSeparator(typed)) {
        return typed;
    }
    const bool backslashes =
        typed.find('\\') != std::string::npos && typed.find('/') == std::string::npos;
    return typed + (backslashes ? "\\" : "/");
}

std::optional<std::string> missingDestination(const std::string& typed) {
    const std::string folder = folderOf(typed);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 && errno == ENOENT) {
        return shownFolder(folder);
    }
    return std::nullopt;
}

std::optional<std::string> createDestination(const std::string& typed) {
    const std::string folder = folderOf(typed);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return texts::destinationRefused(
            shownFolder(folder), "cannot be created: " + error.default_error_condition().message());
    }
    return std::nullopt;
}

std::optional<std::string> destinationProblem(const std::string& typed,
                                              const std::string& extension) {
    const std::string folder = folderOf(typed);
    const std::string shown = shownFolder(folder);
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
            !holdsWritableProgramFile(folder, extension)) {
            return texts::destinationRefused(
                shown, "cannot be written: " + std::generic_category().message(reason));
        }
    }
    return std::nullopt;
}

}  // namespace kelvara::retrieval
