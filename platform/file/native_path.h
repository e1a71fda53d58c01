// File names as the program builds them: a backslash separates directories
// just as a slash does, since users type folders either way (the dialog's
// initial directory "\tmp\" names /tmp/).
#pragma once

#include <string>

// The name with every backslash turned into this platform's separator.
std::string nativePath(const std::string& fileName);

// The absolute, lexically normalised path of a name: relative names are
// resolved against the current directory, "." and ".." are folded, symbolic
// links are left alone. The file class keeps it for its error texts.
std::string fullPath(const std::string& fileName);

// The directory that holds a file, as a native path ("." for a bare name).
std::string directoryOf(const std::string& fileName);
