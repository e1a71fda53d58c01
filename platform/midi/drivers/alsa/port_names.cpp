/*
 * Builds the one-line name of a sequencer port, and reads such a name back into the facts the port
 * choice uses. The name is all the second step has, so it parses the client number from the end
 * and takes the client's name from the start.
 */
#include "platform/midi/drivers/alsa/port_names.h"

#include <charconv>
#include <optional>

#include "platform/midi/endpoints/port_choice.h"

namespace kelvara::midi {
namespace {

// The client number of "... C:P"; none when the name does not end so.
std::optional<int> clientNumber(std::string_view name) {
    // The last space, since client and port names hold spaces themselves: "Midi Through:Midi
    // Through Port-0 14:0" leaves "14:0", which gives 14.
    const std::size_t space = name.rfind(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view address = name.substr(space + 1);
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    int client = 0;
    const auto* end = address.data() + colon;
    const auto result = std::from_chars(address.data(), end, client);
    // The digits have to reach the colon: "1a:0" stops at the "a" and gives no number.
    if (result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    return client;
}

}  // namespace

std::string alsaPortName(std::string_view clientName, std::string_view portName, int client,
                         int port) {
    std::string name(clientName);
    name += ':';
    name += portName;
    name += ' ' + std::to_string(client) + ':' + std::to_string(port);
    return name;
}

PortInfo alsaPortInfo(const std::string& name) {
    PortInfo port;
    port.name = name;
    const std::string_view view(name);
    const std::string_view client = view.substr(0, view.find(':'));
    const std::optional<int> number = clientNumber(view);
    // Without a number the client's name identifies the device, and the port does not count as
    // physical.
    port.device = number ? std::to_string(*number) : std::string(client);
    port.physical = number && *number >= 16 && *number < 128;
    port.ownPort = client == kAlsaClientName;
    port.loopback = isLoopbackName(name);
    return port;
}

}  // namespace kelvara::midi
