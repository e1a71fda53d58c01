/*
 * Converts file names between the program's UTF-8 strings and std::filesystem paths. fullPath and
 * directoryOf both unify the separators first, so that a backslash also splits directories where
 * the platform's separator is a slash.
 */
#include "platform/file/native_path.h"

#include <algorithm>
#include <system_error>

namespace {

constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

}  // namespace

std::string nativePath(const std::string& fileName) {
    std::string path = fileName;
    std::replace(path.begin(), path.end(), '\\', kSeparator);
    std::replace(path.begin(), path.end(), '/', kSeparator);
    return path;
}

std::string fullPath(const std::string& fileName) {
    const std::filesystem::path path = pathFromUtf8(nativePath(fileName));
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        absolute = path;  // no current directory to resolve against
    }
    // Works on the text alone: "/tmp/a/../b" becomes "/tmp/b" even if "a" does not exist.
    return utf8FromPath(absolute.lexically_normal());
}

std::string directoryOf(const std::string& fileName) {
    const std::filesystem::path parent = pathFromUtf8(nativePath(fileName)).parent_path();
    // An empty result would turn directory + "/" + name into a path at the root.
    return parent.empty() ? std::string(".") : utf8FromPath(parent);
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    // The char8_t string makes the path constructor read the bytes as UTF-8.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}
