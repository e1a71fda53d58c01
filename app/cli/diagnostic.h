// Everything a command-line program says on standard error starts with its
// own name, as a Linux user reads it from any program: "kelvara-retrieve:
// Unable to open output file ...".
#pragma once

#include <cstdio>
#include <string_view>

namespace kelvara::cli {

// Writes "NAME: text" and a newline to `err` and flushes it.
void printDiagnostic(std::FILE* err, std::string_view text);

// A command line the program refuses: "NAME: text", then "Try 'NAME
// --help'." in place of the whole usage.
void printUsageError(std::FILE* err, std::string_view text);

}  // namespace kelvara::cli
