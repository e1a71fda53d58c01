// File names as the program builds them: a backslash separates directories
// just as a slash does, since users type folders either way (the dialog's
// initial directory "\tmp\" names /tmp/). Names are UTF-8 on every
// platform; a std::filesystem::path is made from one, and turned back into
// one, only through pathFromUtf8 and utf8FromPath (on Windows a path's
// narrow string is in the ANSI code page, which is not UTF-8).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The name with every backslash and slash turned into this platform's
// separator.
std::string nativePath(const std::string& fileName);

// The absolute, lexically normalised path of a name: relative names are
// resolved against the current directory, "." and ".." are folded, symbolic
// links are left alone. The file class keeps it for its error texts.
std::string fullPath(const std::string& fileName);

// The directory that holds a file, as a native path ("." for a bare name).
std::string directoryOf(const std::string& fileName);

std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path& path);
