// kelvara-manual-page: a program's manual page, its template with the
// entries of the program's option table in place of the marker line, so
// that the page's OPTIONS section says what the table says. The build runs
// it; it is not installed.
//
// Usage: kelvara-manual-page PROGRAM TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "app/cli/command_line_options.h"
#include "app/cli/option_manual.h"
#include "app/cli/retrieve_options.h"
#include "app/cli/send_options.h"
#include "app/dialog_options.h"

namespace {

using kelvara::cli::OptionSpec;

// The template's line that the entries replace: a comment, so that the
// template reads as a manual page of its own.
constexpr std::string_view kMarker = ".\\\" The entries of the option table go here.\n";

struct Program {
    std::string_view name;
    std::span<const OptionSpec> options;
};

constexpr Program kPrograms[] = {
    {"kelvara", kelvara::app::kDialogOptions},
    {"kelvara-retrieve", kelvara::cli::retrieve::kOptions},
    {"kelvara-send", kelvara::cli::send::kOptions},
};

int fail(const std::string& why) {
    std::fprintf(stderr, "kelvara-manual-page: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return fail("usage: kelvara-manual-page PROGRAM TEMPLATE OUTPUT");
    }
    const std::string_view name = argv[1];
    const Program* program = nullptr;
    for (const Program& candidate : kPrograms) {
        program = candidate.name == name ? &candidate : program;
    }
    if (program == nullptr) {
        return fail("no option table for '" + std::string(name) + "'");
    }

    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        return fail(std::string("cannot read ") + argv[2]);
    }
    std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t at = page.find(kMarker);
    if (at == std::string::npos || page.find(kMarker, at + 1) != std::string::npos) {
        return fail(std::string(argv[2]) + " needs the marker line once: " +
                    std::string(kMarker.substr(0, kMarker.size() - 1)));
    }
    page.replace(at, kMarker.size(), kelvara::cli::optionsManual(program->options));

    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << page;
    out.close();
    if (!out) {
        return fail(std::string("cannot write ") + argv[3]);
    }
    return 0;
}
