/*
 * Reads the command line again as UTF-16 and converts it to UTF-8, switches the console's output
 * to UTF-8, and asks the C runtime whether a stream is a console.
 */
#include <io.h>
#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

#include <cwchar>
#include <memory>

#include "app/cli/console_setup.h"
#include "platform/file/wide_text.h"

namespace kelvara::cli {
namespace {

// CommandLineToArgvW returns the pointers and their strings in one block, which a single LocalFree
// releases.
struct LocalFreeDeleter {
    void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*[], LocalFreeDeleter> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    // If the split fails, main()'s own arguments are used, in whatever encoding they came.
    if (!wide) {
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8FromWide(wide[i]));
    }
    return arguments;
}

void prepareConsole() {
    ::SetConsoleOutputCP(CP_UTF8);
}

bool isTerminal(std::FILE* stream) {
    return ::_isatty(::_fileno(stream)) != 0;
}

}  // namespace kelvara::cli
