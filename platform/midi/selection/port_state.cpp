/*
 * Keeps, behind one mutex, what the last opens of each direction did and the port choices the
 * front ends made. The record functions and setLayer write; opened, refused and layers return
 * copies taken under the lock, so no caller holds a reference into the shared state. The
 * environment's selection is not stored: it is read again at each call.
 */
#include "port_state.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace kelvara::midi::state {
namespace {

struct State {
    std::mutex mutex;
    Layers layers;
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
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void recordOpened(bool input, const OpenedPort& port) {
    std::lock_guard lock(portState().mutex);
    portState().opened[input ? 1 : 0] = port;
    portState().refused[input ? 1 : 0].clear();
}

void recordRefused(bool input, const std::string& reason) {
    std::lock_guard lock(portState().mutex);
    // The last opened port stays recorded, so opened() may name a port while refused() says why a
    // later open failed.
    portState().refused[input ? 1 : 0] = reason;
}

std::optional<OpenedPort> opened(bool input) {
    std::lock_guard lock(portState().mutex);
    return portState().opened[input ? 1 : 0];
}

std::string refused(bool input) {
    std::lock_guard lock(portState().mutex);
    return portState().refused[input ? 1 : 0];
}

void setLayer(SelectionLayer layer, const PortSelection& selection) {
    PortSelection stored = selection;
    // Only the driver key is lowered; port names keep their case.
    stored.driver = lowered(stored.driver);
    std::lock_guard lock(portState().mutex);
    (layer == SelectionLayer::CommandLine ? portState().layers.commandLine
                                          : portState().layers.remembered) = stored;
}

Layers layers() {
    std::lock_guard lock(portState().mutex);
    return portState().layers;
}

PortSelection environmentSelection() {
    return {lowered(variable("KELVARA_MIDI")), variable("KELVARA_MIDI_IN"),
            variable("KELVARA_MIDI_OUT")};
}

}  // namespace kelvara::midi::state
