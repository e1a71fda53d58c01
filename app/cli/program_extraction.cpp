/*
 * Writes each program that a send of the given files would carry into a folder, one program file
 * each, and sends nothing. forEachPlannedProgram() hands the callback one planned program at a
 * time; the callback takes the dump and packet from its messages, builds the file name from the
 * dump's name and the planned slot, and writes the file. A failure is reported on err and answered
 * with 1, a written file is named on out and answered with 0.
 */
#include "app/cli/program_extraction.h"

#include "app/cli/diagnostic.h"
#include "app/cli/planned_programs.h"
#include "device/gsp2101/gsp2101_model.h"
#include "platform/file/cfile.h"
#include "platform/file/system_error.h"
#include "restore/send_plan.h"
#include "restore/send_texts.h"
#include "retrieval/program_file.h"
#include "retrieval/run_texts.h"

namespace kelvara::cli {
namespace {

// The folder as a retrieval's destination takes it: with its separator.
std::string withSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) {
        folder += '/';
    }
    return folder;
}

std::string openFailure(const CFileException& error) {
    // A positive code is the system's own and gets the system's text; without one the exception
    // describes itself.
    const std::string reason =
        error.m_lOsError > 0 ? systemErrorText(error.m_lOsError) : error.reportText();
    return std::string(retrieval::texts::kFileOpenFailed) + " " + error.m_strFileName + ": " +
           reason;
}

}  // namespace

int extractPrograms(const std::vector<std::string>& files, const std::string& folder,
                    std::uint32_t asProgram, std::FILE* out, std::FILE* err) {
    const device::DeviceModel& device = device::gsp2101::model();
    const std::string directory = withSeparator(folder);
    const int status =
        forEachPlannedProgram(files, asProgram, err, [&](const restore::PlannedFile& program) {
            const restore::Bytes& dump = program.messages.front();
            // A named empty packet, not a temporary: `packet` is a reference, and refers to this
            // object when the program has only a dump.
            const restore::Bytes noPacket;
            const restore::Bytes& packet =
                program.messages.size() > 1 ? program.messages[1] : noPacket;
            const std::string fileName = retrieval::programFileName(
                device.fileNames(), directory, device.programName(dump), program.program);
            try {
                CFile file;
                CFileException openError;
                // Failure has two ways out: false with openError filled for the open, or a thrown
                // CFileException, caught below.
                if (!retrieval::writeProgramFile(file, fileName, dump, packet, &openError)) {
                    printDiagnostic(err, openFailure(openError));
                    return 1;
                }
            } catch (const CFileException& error) {
                printDiagnostic(err, error.reportText());
                return 1;
            }
            std::fprintf(out, "%s\n", retrieval::texts::saved(fileName).c_str());
            return 0;
        });
    std::fflush(out);
    return status;
}

}  // namespace kelvara::cli
