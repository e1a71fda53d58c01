#include "platform/midi/drivers/jack/jack_midi_ports.h"

#include <memory>

#include "platform/midi/drivers/jack/bounded_close.h"
#include "platform/midi/drivers/jack/jack_client.h"

namespace kelvara::midi::jack {
namespace {

// jack_get_ports' array, freed with jack_free.
struct PortNamesFree {
    void operator()(const char** names) const { jack_free(names); }
};
using PortNames = std::unique_ptr<const char*[], PortNamesFree>;

std::vector<std::string> aliasesOf(const jack_port_t* port) {
    const auto size = static_cast<std::size_t>(jack_port_name_size());
    std::vector<char> first(size, '\0');
    std::vector<char> second(size, '\0');
    char* const buffers[2] = {first.data(), second.data()};
    const int count = jack_port_get_aliases(port, buffers);
    std::vector<std::string> aliases;
    for (int i = 0; i < count && i < 2; ++i) {
        if (buffers[i][0] != '\0')
            aliases.emplace_back(buffers[i]);  // PipeWire counts empty ones
    }
    return aliases;
}

std::vector<JackMidiPort> portsWith(jack_client_t* client, unsigned long direction,
                                    std::string_view ownBase) {
    std::vector<JackMidiPort> ports;
    const PortNames names(jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, direction));
    if (!names)
        return ports;
    for (std::size_t i = 0; names[i] != nullptr; ++i) {
        jack_port_t* port = jack_port_by_name(client, names[i]);
        if (port == nullptr)
            continue;  // gone since the listing
        const int flags = jack_port_flags(port);
        const std::string_view name(names[i]);
        const bool ours = jack_port_is_mine(client, port) != 0 ||
                          isOwnClient(name.substr(0, name.find(':')), ownBase);
        ports.push_back({std::string(name), aliasesOf(port), (flags & JackPortIsPhysical) != 0,
                         (flags & JackPortIsTerminal) != 0, ours});
    }
    return ports;
}

}  // namespace

bool isOwnClient(std::string_view clientName, std::string_view ownBase) {
    for (const std::string_view direction : {"-in", "-out"}) {
        if (clientName.size() < ownBase.size() + direction.size() ||
            clientName.substr(0, ownBase.size()) != ownBase ||
            clientName.substr(ownBase.size(), direction.size()) != direction) {
            continue;
        }
        const std::string_view rest = clientName.substr(ownBase.size() + direction.size());
        if (rest.empty())
            return true;
        if (rest.size() > 1 && rest[0] == '-' &&
            rest.find_first_not_of("0123456789", 1) == std::string_view::npos) {
            return true;
        }
    }
    return false;
}

JackMidiPorts listJackMidiPorts(jack_client_t* client, std::string_view ownBase) {
    return {portsWith(client, JackPortIsOutput, ownBase),
            portsWith(client, JackPortIsInput, ownBase)};
}

std::optional<JackMidiPorts> listJackMidiPorts(std::string_view ownBase, std::string& reason) {
    auto client = JackClient::open(std::string(ownBase) + "-ports", reason);
    if (!client)
        return std::nullopt;
    JackMidiPorts ports = listJackMidiPorts(client->get(), ownBase);
    // Bounded like every other close (bounded_close.h): the close of a client
    // that never activated has been seen to wait for good inside libjack, the
    // caller and one of libjack's threads each waiting on the same lock (3
    // times in about 380 runs of the driver's tests, beside another tree's
    // JACK tests on a loaded machine). The ports dialog and --list-ports must
    // not hang on it.
    closeWithin(kCloseLimit, [client = std::move(client)]() mutable { client.reset(); });
    return ports;
}

}  // namespace kelvara::midi::jack
