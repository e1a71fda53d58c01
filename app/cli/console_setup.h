// What differs between a terminal on POSIX and a console on Windows, for
// the command-line programs: the arguments' encoding, the output's, and
// whether a stream is shown to a user.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kelvara::cli {

// The program's arguments after its name, in UTF-8. Windows hands main()
// its arguments in the ANSI code page, which cannot hold every name: they
// are read again there from the UTF-16 command line.
std::vector<std::string> programArguments(int argc, char** argv);

// Makes a console show the program's UTF-8 texts as UTF-8 (Windows'
// consoles otherwise read them in the OEM code page); nothing where a
// terminal takes UTF-8 as it is. Call once, first thing.
void prepareConsole();

// Whether `stream` is a terminal or a console, which shows the progress
// line ("\r" rewrites it on both).
bool isTerminal(std::FILE* stream);

}  // namespace kelvara::cli
