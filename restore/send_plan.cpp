/*
 * Turns a path into a plan of what would be sent, or a reason why not; nothing is sent here.
 * planFile() reads the bytes, splits them into messages and takes one of two ways: a bank through
 * planBank(), or a single program. Both end in planned(), which fills in what is sent and shown.
 * confirmationText() then words the planned programs for the question to the user.
 */
#include "restore/send_plan.h"

#include <set>
#include <utility>

#include "device/device_model.h"
#include "platform/file/ansi_code_page.h"
#include "restore/file_bytes.h"
#include "restore/program_bank.h"
#include "restore/send_texts.h"

namespace kelvara::restore {
namespace {

// A bank of every program, each a dump and its packet.
constexpr std::size_t kLongestFile = 2 * kLongestMessage * 200;

// Leaves `planned` at its default; planFile() tests it to tell a refused bank from a usable one.
FilePlan refused(const std::string& path, std::string reason) {
    FilePlan plan;
    plan.path = path;
    plan.reason = std::move(reason);
    return plan;
}

// One program, renumbered to `asProgram` unless that is 0.
PlannedFile planned(const device::DeviceModel& device, const std::string& path,
                    const std::string& name, std::vector<Bytes> messages, std::uint32_t asProgram) {
    PlannedFile file;
    file.path = name;
    file.file = path;
    file.messages = std::move(messages);
    Bytes& dump = file.messages.front();
    if (asProgram != 0) {
        // `dump` refers into file.messages, so this changes the very bytes that will be sent.
        device.renumber(dump, asProgram);
        file.program = static_cast<std::uint16_t>(asProgram);
    } else {
        file.program = device.programNumber(dump);
    }
    file.programName = ansiToUtf8(device.programName(dump));
    return file;
}

FilePlan planBank(const device::DeviceModel& device, const std::string& path,
                  std::vector<Bytes> messages, std::uint32_t asProgram) {
    SplitBank bank = splitBank(device, std::move(messages), path, asProgram);
    if (!bank.problem.empty()) {
        return refused(path, texts::unableToSend(path, bank.problem));
    }
    FilePlan plan;
    plan.path = path;
    plan.planned = true;
    plan.bank = true;
    plan.otherMakers = bank.otherMakers;
    const std::size_t count = bank.programs.size();
    for (std::size_t i = 0; i < count; ++i) {
        // 0 has to stay 0, or the second program would be renumbered to 1. With `asProgram` 10,
        // three programs get 10, 11 and 12.
        const auto slot = asProgram == 0 ? 0 : static_cast<std::uint32_t>(asProgram + i);
        plan.programs.push_back(planned(device, path, texts::bankProgram(path, i + 1, count),
                                        std::move(bank.programs[i].messages), slot));
    }
    return plan;
}

}  // namespace

FilePlan planFile(const device::DeviceModel& device, const std::string& path,
                  std::uint32_t asProgram) {
    std::string error;
    // The limit comes to 2 x 65535 x 200 = 26,214,000 bytes.
    const auto bytes = readFileBytes(path, kLongestFile, error);
    if (!bytes) {
        return refused(path, texts::unableToRead(path, error));
    }
    SplitMessages split = splitSysExMessages(*bytes);
    if (!split.problem.empty()) {
        return refused(path, texts::unableToSend(path, split.problem));
    }
    // Asked before programFileProblem(), which accepts one dump at most and would refuse a bank.
    if (holdsSeveralDumps(device, split.messages)) {
        return planBank(device, path, std::move(split.messages), asProgram);
    }
    if (const std::string problem = programFileProblem(device, split.messages); !problem.empty()) {
        // One program among other makers' messages, as a .syx file may
        // hold it, is a bank of one; when it is not one, what is wrong is
        // said of the program file.
        if (holdsOtherMakers(device, split.messages)) {
            // A dump that needs no packet, followed by another maker's message, fails above for
            // one extra message; splitBank() leaves that message out and yields one program.
            if (FilePlan bank = planBank(device, path, split.messages, asProgram); bank.planned) {
                return bank;
            }
        }
        return refused(path, texts::unableToSend(path, problem));
    }

    // There is a first message, since programFileProblem() refuses an empty list.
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
    plan.programs.push_back(planned(device, path, path, std::move(split.messages), asProgram));
    return plan;
}

std::string confirmationText(const std::vector<PlannedFile>& files) {
    std::set<std::uint16_t> slots;
    std::vector<std::string> entries;
    for (const PlannedFile& file : files) {
        // A set, so programs going to one slot count once: slots 5, 5 and 9 give a count of 2 but
        // three entries.
        slots.insert(file.program);
        entries.push_back(std::to_string(file.program) + " " + file.programName);
    }
    return texts::replaces(slots.size(), entries);
}

}  // namespace kelvara::restore
