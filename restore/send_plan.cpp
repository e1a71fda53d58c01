#include "restore/send_plan.h"

#include <set>
#include <utility>

#include "device/device_model.h"
#include "platform/file/ansi_code_page.h"
#include "restore/file_bytes.h"
#include "restore/send_texts.h"

namespace kelvara::restore {
namespace {

// A program file is a dump and at most one packet.
constexpr std::size_t kLongestFile = 2 * kLongestMessage;

FilePlan refused(const std::string& path, std::string reason) {
    FilePlan plan;
    plan.path = path;
    plan.reason = std::move(reason);
    return plan;
}

}  // namespace

FilePlan planFile(const device::DeviceModel& device, const std::string& path,
                  std::uint32_t asProgram) {
    std::string error;
    const auto bytes = readFileBytes(path, kLongestFile, error);
    if (!bytes) {
        return refused(path, texts::unableToRead(path, error));
    }
    SplitMessages split = splitSysExMessages(*bytes);
    if (!split.problem.empty()) {
        return refused(path, texts::unableToSend(path, split.problem));
    }
    if (const std::string problem = programFileProblem(device, split.messages); !problem.empty()) {
        return refused(path, texts::unableToSend(path, problem));
    }

    const Bytes& dumpBytes = split.messages.front();
    // A file made or edited elsewhere never goes to a slot the device
    // ignores or takes for another.
    if (asProgram == 0 && device.storedProgram(dumpBytes) == 0) {
        return refused(
            path, texts::unableToSend(
                      path, texts::noSuchSlot(device.programs(), device.addressText(dumpBytes))));
    }

    FilePlan plan;
    plan.path = path;
    plan.planned = true;
    plan.file.path = path;
    plan.file.messages = std::move(split.messages);
    Bytes& dump = plan.file.messages.front();
    if (asProgram != 0) {
        device.renumber(dump, asProgram);
        plan.file.program = static_cast<std::uint16_t>(asProgram);
    } else {
        plan.file.program = device.programNumber(dump);
    }
    plan.file.programName = ansiToUtf8(device.programName(dump));
    return plan;
}

std::string confirmationText(const std::vector<PlannedFile>& files) {
    std::set<std::uint16_t> slots;
    std::vector<std::string> entries;
    for (const PlannedFile& file : files) {
        slots.insert(file.program);
        entries.push_back(std::to_string(file.program) + " " + file.programName);
    }
    return texts::replaces(slots.size(), entries);
}

}  // namespace kelvara::restore
