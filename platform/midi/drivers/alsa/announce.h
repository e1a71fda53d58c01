// What the system's announce port (client 0, port 1) tells of: for an open
// direction, whether its device's port went (the port or its client ended,
// or the subscription between it and our port was removed, by anyone);
// for a port listing, whether the ports may have changed. Pure: no
// sequencer is opened here.
#pragma once

#include <alsa/asoundlib.h>

namespace kelvara::midi::alsa {

// The announce port: where the system client tells of clients, ports and
// subscriptions that come and go.
inline constexpr int kSystemClient = SND_SEQ_CLIENT_SYSTEM;
inline constexpr int kAnnouncePort = SND_SEQ_PORT_SYSTEM_ANNOUNCE;

// One direction's subscription: data flows from `sender` to `dest` (the
// device's port to ours for an input, ours to the device's for an output).
struct WatchedLink {
    snd_seq_addr_t sender{};
    snd_seq_addr_t dest{};
    snd_seq_addr_t device{};  // one of the two
};

enum class LinkNews { None, PortGone, Unsubscribed };

// What `event` says of the link; None for anything but an announcement.
LinkNews newsOf(const snd_seq_event_t& event, const WatchedLink& link);

// Whether `event` is an announcement that the ports may have changed: a
// port came, went or changed, or a client was renamed. A client that comes
// or goes with no port (a listing's own) changes nothing.
bool changesPorts(const snd_seq_event_t& event);

// Whether `event` came from the announce port.
bool isAnnouncement(const snd_seq_event_t& event);

}  // namespace kelvara::midi::alsa
