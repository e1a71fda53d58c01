/*
 * Plans the files one by one and hands each planned program to the callback before the next file
 * is planned. A file that fails to plan or a callback that fails sets the result to 1 without
 * ending the loop.
 */
#include "app/cli/planned_programs.h"

#include "app/cli/diagnostic.h"
#include "device/gsp2101/gsp2101_model.h"
#include "restore/send_texts.h"

namespace kelvara::cli {

int forEachPlannedProgram(const std::vector<std::string>& files, std::uint32_t asProgram,
                          std::FILE* err,
                          const std::function<int(const restore::PlannedFile&)>& each) {
    int status = 0;
    for (const std::string& path : files) {
        const restore::FilePlan plan = restore::planFile(device::gsp2101::model(), path, asProgram);
        if (!plan.planned) {
            printDiagnostic(err, plan.reason);
            status = 1;
            continue;
        }
        if (plan.otherMakers != 0) {
            printDiagnostic(err, restore::texts::otherMakersSkipped(path, plan.otherMakers));
        }
        for (const restore::PlannedFile& program : plan.programs) {
            // The OR keeps an earlier 1 when a later program gives 0.
            status |= each(program);
        }
    }
    return status;
}

}  // namespace kelvara::cli
