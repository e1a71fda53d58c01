/*
 * Answers whether a run can save into the folder the user typed, and words the refusal when it
 * cannot. The checks and the creation turn the text into a native path with folderOf, so an empty
 * text means the current folder in each of them. The folder is looked up afresh on every call and
 * nothing is remembered, so an answer holds only for the moment it was given.
 */
#include "retrieval/destination.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/file/folder_access.h"
#include "platform/file/native_path.h"
#include "platform/file/system_error.h"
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
    // The root keeps its separator: "/", and on Windows "C:\\".
    const std::size_t root =
        std::max<std::size_t>(1, utf8FromPath(pathFromUtf8(shown).root_path()).size());
    // Stopping at the root's length turns "/srv/kits/" into "/srv/kits" but leaves "/" whole, and
    // the minimum of 1 keeps a path without a root from being emptied.
    while (shown.size() > root && (shown.back() == '/' || shown.back() == '\\')) {
        shown.pop_back();
    }
    return shown;
}

// A program file already in the folder that the run may replace.
bool holdsWritableProgramFile(const std::string& folder, const std::string& extension) {
    std::error_code error;
    // A folder that cannot be listed counts as holding no such file: an error in opening or
    // advancing ends the loop, and the answer is false.
    for (std::filesystem::directory_iterator it(pathFromUtf8(folder), error), end;
         !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        // The extension is compared with its leading dot, so the caller has to pass the dot too.
        if (path.extension() == extension && mayWriteFile(utf8FromPath(path))) {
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
    // One slash anywhere decides for a slash: "C:\kits" gets a backslash, while "a/b\c" and plain
    // "kits" get "/".
    const bool backslashes =
        typed.find('\\') != std::string::npos && typed.find('/') == std::string::npos;
    return typed + (backslashes ? "\\" : "/");
}

std::optional<std::string> missingDestination(const std::string& typed) {
    const std::string folder = folderOf(typed);
    // Other lookup errors give nothing here and are left for destinationProblem to report.
    if (lookUpFolder(folder).error == ENOENT) {
        return shownFolder(folder);
    }
    return std::nullopt;
}

std::optional<std::string> createDestination(const std::string& typed) {
    const std::string folder = folderOf(typed);
    std::error_code error;
    std::filesystem::create_directories(pathFromUtf8(folder), error);
    // The return value of create_directories is false for a folder that already exists, so only
    // the error code tells failure.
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
    const FolderLookup lookup = lookUpFolder(folder);
    if (lookup.error != 0) {
        return texts::destinationRefused(
            shown, lookup.error == ENOTDIR  ? "is not a folder"
                   : lookup.error == ENOENT ? "does not exist"
                                            : "cannot be read: " + systemErrorText(lookup.error));
    }
    if (!lookup.isFolder) {
        return texts::destinationRefused(shown, "is not a folder");
    }
    if (const FolderWriting writing = folderWriting(folder); writing.error != 0) {
        // A folder that takes no new files is still accepted when an existing program file can be
        // written in place. The folder is listed only if the files in it can be reached at all.
        if (!writing.filesReachable || !holdsWritableProgramFile(folder, extension)) {
            return texts::destinationRefused(
                shown, "cannot be written: " + systemErrorText(writing.error));
        }
    }
    return std::nullopt;
}

}  // namespace kelvara::retrieval
