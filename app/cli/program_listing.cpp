/*
 * Prints one line for each program that a send of the files would carry. listPrograms() lets
 * forEachPlannedProgram() go through the files and formats each program it is handed with
 * programLine(), which masks control bytes in the name through shown().
 */
#include "app/cli/program_listing.h"

#include "app/cli/planned_programs.h"

namespace kelvara::cli {
namespace {

// A program's name as a terminal shows it: a control byte the dump holds
// never reaches the terminal raw.
std::string shown(const std::string& name) {
    std::string text = name;
    for (char& c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass for a control byte;
        // as unsigned it is 233 and stays as it is.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '_';
        }
    }
    return text;
}

}  // namespace

std::string programLine(const restore::PlannedFile& program) {
    std::size_t bytes = 0;
    for (const restore::Bytes& message : program.messages) {
        bytes += message.size();
    }
    // The first message is the dump, so a second one is the packet.
    const bool packet = program.messages.size() > 1;
    return program.path + ": slot " + std::to_string(program.program) + " \"" +
           shown(program.programName) + "\", " +
           (packet ? "with a user-algorithm packet, " : "no user-algorithm packet, ") +
           std::to_string(bytes) + " bytes";
}

int listPrograms(const std::vector<std::string>& files, std::uint32_t asProgram, std::FILE* out,
                 std::FILE* err) {
    const int status = forEachPlannedProgram(files, asProgram, err, [&](const auto& program) {
        std::fprintf(out, "%s\n", programLine(program).c_str());
        return 0;
    });
    std::fflush(out);
    return status;
}

}  // namespace kelvara::cli
