#include "exchange/device_finder.h"

#include <memory>
#include <optional>

#include "device/device_model.h"
#include "platform/clock/wait_time.h"
#include "platform/midi/selection/driver_table.h"
#include "platform/midi/selection/midi_ports.h"
#include "win_midi/received_bytes.h"
#include "win_midi/win_midi_in.h"
#include "win_midi/win_midi_out.h"

namespace kelvara::exchange {
namespace {

// A MIDI server reorders its graph as the ports open, which may cost the
// input a cycle: the request waits until that has passed, as a run's waits
// for the flush.
constexpr std::uint32_t kGraphReorderMs = 250;
// A request whose answer the driver reported lost, or that went while the
// server ran late (which may cost an output its bytes unreported), is asked
// again, as a run asks again.
constexpr int kMostAttempts = 3;

bool askable(const midi::PortInfo& port) {
    return !port.loopback && !port.ownPort;
}

void dropFor(WinMIDIIn& in, std::uint32_t ms) {
    platform::WaitTime wait(ms);
    while (const std::uint32_t left = wait.remaining()) {
        if (midihdr_tag* block = in.getHeaderPacket(left)) {
            in.freeHeaderPacket(block);
        }
    }
}

// True when `program`'s dump came on `in` within the wait.
bool answered(const device::DeviceModel& device, WinMIDIIn& in, std::uint16_t program) {
    platform::WaitTime wait(kFindAnswerWaitMs);
    while (const std::uint32_t left = wait.remaining()) {
        midihdr_tag* block = in.getHeaderPacket(left);
        if (block == nullptr) {
            return false;
        }
        const bool dump = device.isDump(win_midi::receivedBytes(*block), program);
        in.freeHeaderPacket(block);
        if (dump) {
            return true;
        }
    }
    return false;
}

}  // namespace

DeviceSearch findDevices(const device::DeviceModel& device,
                         const std::function<void(const std::string&)>& asking) {
    DeviceSearch search;
    // The simulated device is no port a device may be behind.
    for (midi::DriverPorts& listed : midi::listPorts()) {
        if (listed.driver != midi::DriverKind::Sim) {
            search.ports.push_back(std::move(listed));
        }
    }
    std::uint16_t program = 0;
    for (midi::DriverPorts& listed : search.ports) {
        listed.chosenInput.reset();
        listed.chosenOutput.reset();
        const std::string key(midi::driverRow(listed.driver).key);
        for (std::size_t o = 0; o < listed.outputs.size(); ++o) {
            const midi::PortInfo& output = listed.outputs[o];
            if (!askable(output)) {
                continue;
            }
            if (asking) {
                asking(std::string(midi::driverName(listed.driver)) + ": asking on " + output.name);
            }
            // One input at a time, with the output, as a run opens them:
            // the input first, then the output, on one service.
            for (std::size_t i = 0; i < listed.inputs.size(); ++i) {
                const midi::PortInfo& input = listed.inputs[i];
                if (!askable(input)) {
                    continue;
                }
                midi::setPortSelection({key, input.name, output.name},
                                       midi::SelectionLayer::CommandLine);
                WinMIDIIn in(0);
                WinMIDIOut out(0);
                if (in.initMIDIIn() != MIDI_OK || out.initMIDIOut() != MIDI_OK) {
                    continue;
                }
                dropFor(in, kGraphReorderMs);
                bool found = false;
                for (int attempt = 0; attempt < kMostAttempts && !found; ++attempt) {
                    const device::ProgramRange programs = device.programs();
                    program = static_cast<std::uint16_t>(
                        program < programs.first || program >= programs.last ? programs.first
                                                                             : program + 1);
                    const auto request = device.dumpRequest(program);
                    const std::uint32_t lossesBefore = in.lossCount();
                    const std::uint32_t xrunsBefore = in.xrunCount();
                    out.sendRaw(request.data(), static_cast<std::uint16_t>(request.size()));
                    found = answered(device, in, program);
                    if (in.lossCount() == lossesBefore && in.xrunCount() == xrunsBefore) {
                        break;  // nothing lost: the answer, or the silence, is what it is
                    }
                }
                if (!found) {
                    continue;
                }
                search.found.push_back({listed.driver, input.name, output.name});
                if (!listed.chosenOutput) {
                    listed.chosenOutput = o;
                    listed.chosenInput = i;
                }
            }
        }
    }
    midi::setPortSelection({}, midi::SelectionLayer::CommandLine);
    return search;
}

bool otherPortsMayHoldTheDevice() {
    const midi::PortSelection selection = midi::effectiveSelection();
    if (!selection.input.empty() || !selection.output.empty()) {
        return false;
    }
    const std::optional<midi::OpenedPort> input = midi::openedInput();
    const std::optional<midi::OpenedPort> output = midi::openedOutput();
    // Ports the selection did not open (a test's own service) say nothing of
    // the others, and the simulated device is behind no port.
    if (!input || !output || input->driver == midi::DriverKind::Sim ||
        output->driver == midi::DriverKind::Sim) {
        return false;
    }
    for (const midi::DriverPorts& listed : midi::listPorts()) {
        if (listed.driver == midi::DriverKind::Sim) {
            continue;
        }
        const auto other = [&](const std::vector<midi::PortInfo>& ports,
                               const std::optional<midi::OpenedPort>& opened) {
            for (const midi::PortInfo& port : ports) {
                if (askable(port) &&
                    !(opened->driver == listed.driver && opened->name == port.name)) {
                    return true;
                }
            }
            return false;
        };
        if (other(listed.inputs, input) || other(listed.outputs, output)) {
            return true;
        }
    }
    return false;
}

}  // namespace kelvara::exchange
