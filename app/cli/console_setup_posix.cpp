/*
 * Copies the arguments after the program's name unchanged and asks isatty() about the stream's
 * descriptor; the console needs no preparation.
 */
#include <unistd.h>

#include "app/cli/console_setup.h"

namespace kelvara::cli {

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

void prepareConsole() {}

bool isTerminal(std::FILE* stream) {
    return ::isatty(fileno(stream)) == 1;
}

}  // namespace kelvara::cli
