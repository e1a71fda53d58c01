/*
 * Describes an ALSA port from its RtMidi name alone, taking the client name from the front and the
 * client number from the end.
 */
#include "platform/midi/drivers/rtmidi/alsa_ports.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "platform/midi/endpoints/port_choice.h"

namespace kelvara::midi {
namespace {

// The client number of "... C:P"; none when the name does not end so.
std::optional<int> clientNumber(std::string_view name) {
    // The last space is used because names contain spaces themselves: "Synth:Synth MIDI 1 20:0"
    // gives the address "20:0" and client 20.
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
    // Digits must fill everything before the colon, so "2x:0" gives no number.
    if (result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    return client;
}

}  // namespace

PortInfo alsaPortInfo(const std::string& rtmidiName) {
    PortInfo port;
    port.name = rtmidiName;
    const std::string_view name(rtmidiName);
    const std::string_view client = name.substr(0, name.find(':'));
    const std::optional<int> number = clientNumber(name);
    // The number keeps two clients of the same name apart as devices.
    port.device = number ? std::to_string(*number) : std::string(client);
    // ALSA gives sound cards' clients numbers from 16 and programs' from 128.
    port.physical = number && *number >= 16 && *number < 128;
    port.ownPort = client == kAlsaClientName;
    port.loopback = isLoopbackName(rtmidiName);
    return port;
}

}  // namespace kelvara::midi
