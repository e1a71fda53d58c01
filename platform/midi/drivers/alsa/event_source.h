// Where a sequencer event came from. An input port takes events from every
// client subscribed to it, and from any client that writes to it directly;
// the device's answer is what its own port sent.
#pragma once

#include <alsa/asoundlib.h>

namespace kelvara::midi::alsa {

inline bool comesFrom(const snd_seq_event_t& event, const snd_seq_addr_t& port) {
    return event.source.client == port.client && event.source.port == port.port;
}

}  // namespace kelvara::midi::alsa
