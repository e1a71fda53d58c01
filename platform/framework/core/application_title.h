// The title the framework gives the program: the executable's file name
// without directory and extension. Every framework prompt carries it as its
// caption, and the help page is looked up by it.
#pragma once

#include <string>
#include <string_view>

namespace kelvara::framework {

// "/usr/bin/kelvara" -> "kelvara"; "C:\\x\\Kelvara.EXE" -> "Kelvara".
std::string titleFromPath(std::string_view path);

// The running executable's full path (/proc/self/exe, else argv[0]).
std::string executablePath();

std::string applicationTitle();

}  // namespace kelvara::framework
