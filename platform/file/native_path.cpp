#include "platform/file/native_path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::string nativePath(const std::string& fileName) {
    std::string path = fileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string fullPath(const std::string& fileName) {
    const std::filesystem::path path(nativePath(fileName));
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        absolute = path;  // no current directory to resolve against
    }
    return absolute.lexically_normal().string();
}

std::string directoryOf(const std::string& fileName) {
    const std::filesystem::path parent = std::filesystem::path(nativePath(fileName)).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}
