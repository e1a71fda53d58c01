/*
 * Merges the user's port choice from three layers, lists three backends' ports and marks in the
 * lists what a run would open. The command line's and the remembered choice live in one
 * mutex-guarded State, beside the port each direction last opened and why it was last refused; the
 * environment is read anew at each query. listPorts() takes the merged selection once, and
 * choosePorts() picks from it. Storing a choice also calls for a new service at the next open.
 */
#include "platform/midi/midi_ports.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/midi/drivers/alsa/port_listing.h"
#include "platform/midi/drivers/alsa/port_watch.h"
#include "platform/midi/drivers/jack/jack_ports.h"
#include "platform/midi/drivers/sim/sim_driver.h"
#include "platform/midi/midi_service.h"
#include "platform/midi/port_choice.h"
#include "platform/midi/port_state.h"
#include "platform/midi/service_factory.h"

namespace kelvara::midi {
namespace {

// One mutex guards all four fields. The arrays are indexed by direction, so every access must map
// output to 0 and input to 1.
struct State {
    std::mutex mutex;
    PortSelection remembered;
    PortSelection commandLine;
    std::optional<OpenedPort> opened[2];  // [1]: input
    std::string refused[2];
};

State& portState() {
    static State s;
    return s;
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string lowered(std::string text) {
    // std::tolower is undefined for most negative values, and plain char may be signed, hence the
    // unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Gives back a reference to one of its arguments, so the strings must outlive its use. With "",
// "jack" and "alsa" it yields "jack"; with all three empty, the empty c.
const std::string& first(const std::string& a, const std::string& b, const std::string& c) {
    return !a.empty() ? a : !b.empty() ? b : c;
}

// Marks, for one direction, what a run would open: for auto the first of
// ALSA and JACK that has a port for it, else the chosen backend's.
void markChosen(std::vector<BackendPorts>& all, const PortSelection& selection, bool input) {
    for (BackendPorts& ports : all) {
        const bool used =
            selection.driver == "auto"
                ? ports.backend != Backend::Sim
                : (selection.driver == "alsa" && ports.backend == Backend::Alsa) ||
                      (selection.driver == "jack" && ports.backend == Backend::Jack) ||
                      (selection.driver == "sim" && ports.backend == Backend::Sim);
        if (!used)
            continue;
        const PortChoice choice =
            choosePorts(ports.inputs, ports.outputs, selection.input, selection.output);
        const std::optional<std::size_t> chosen = input ? choice.input : choice.output;
        (input ? ports.chosenInput : ports.chosenOutput) = chosen;
        if (chosen)
            return;  // auto stops at the first that opens
    }
}

}  // namespace

namespace state {

void recordOpened(bool input, const OpenedPort& port) {
    std::lock_guard lock(portState().mutex);
    portState().opened[input ? 1 : 0] = port;
    portState().refused[input ? 1 : 0].clear();
}

// Leaves `opened` as it was, so a refusal does not erase the last port opened with success.
void recordRefused(bool input, const std::string& reason) {
    std::lock_guard lock(portState().mutex);
    portState().refused[input ? 1 : 0] = reason;
}

PortSelection environmentSelection() {
    // Only the driver is lowered, because it is compared exactly with keys such as "jack".
    return {lowered(variable("KELVARA_MIDI")), variable("KELVARA_MIDI_IN"),
            variable("KELVARA_MIDI_OUT")};
}

}  // namespace state

std::vector<BackendPorts> listPorts() {
    const PortSelection selection = effectiveSelection();
    std::vector<BackendPorts> all;
    // ALSA must stay ahead of JACK: markChosen() takes the list's order as the automatic choice's
    // preference.
    all.push_back(alsa::listPorts());
    all.push_back(jack::listJackPorts(kJackClientBase));
    all.push_back(simulatedPorts());
    markChosen(all, selection, true);
    markChosen(all, selection, false);
    return all;
}

struct PortsWatch::Watches {
    std::unique_ptr<alsa::PortWatch> alsa;
};

PortsWatch::PortsWatch(std::unique_ptr<Watches> watches) : watches_(std::move(watches)) {}
// Defaulted here, where Watches is complete, as unique_ptr's deleter requires.
PortsWatch::~PortsWatch() = default;

std::unique_ptr<PortsWatch> watchPorts(std::function<void()> changed) {
    auto watches = std::make_unique<PortsWatch::Watches>();
    watches->alsa = alsa::PortWatch::start(std::move(changed));
    return std::unique_ptr<PortsWatch>(new PortsWatch(std::move(watches)));
}

void setPortSelection(const PortSelection& selection, SelectionLayer layer) {
    PortSelection stored = selection;
    stored.driver = lowered(stored.driver);
    {
        std::lock_guard lock(portState().mutex);
        (layer == SelectionLayer::CommandLine ? portState().commandLine : portState().remembered) =
            stored;
    }
    // Called after the lock's scope has ended: std::mutex is not recursive, so a call from in
    // there back into the port state would deadlock.
    renewServiceAtNextOpen();
}

PortSelection effectiveSelection() {
    const PortSelection environment = state::environmentSelection();
    std::lock_guard lock(portState().mutex);
    const State& s = portState();
    // Each part falls through on its own: command line input "umc", environment driver "jack" and
    // remembered driver "alsa" give "jack" with "umc". The strings are copied while the lock is
    // still held.
    PortSelection merged{first(s.commandLine.driver, environment.driver, s.remembered.driver),
                         first(s.commandLine.input, environment.input, s.remembered.input),
                         first(s.commandLine.output, environment.output, s.remembered.output)};
    if (merged.driver.empty())
        merged.driver = "auto";
    return merged;
}

// The remembered layer is not consulted, as it ranks below the environment and cannot override it.
bool selectionFromEnvironment(SelectionPart part) {
    const PortSelection environment = state::environmentSelection();
    std::lock_guard lock(portState().mutex);
    const PortSelection& commandLine = portState().commandLine;
    switch (part) {
        case SelectionPart::Driver:
            return commandLine.driver.empty() && !environment.driver.empty();
        case SelectionPart::Input:
            return commandLine.input.empty() && !environment.input.empty();
        case SelectionPart::Output:
            return commandLine.output.empty() && !environment.output.empty();
    }
    return false;
}

std::optional<OpenedPort> openedInput() {
    std::lock_guard lock(portState().mutex);
    return portState().opened[1];
}

std::optional<OpenedPort> openedOutput() {
    std::lock_guard lock(portState().mutex);
    return portState().opened[0];
}

std::string lastOpenFailure(bool input) {
    std::lock_guard lock(portState().mutex);
    return portState().refused[input ? 1 : 0];
}

}  // namespace kelvara::midi
