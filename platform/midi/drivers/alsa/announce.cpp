/*
 * Judges one sequencer event at a time and keeps no state. newsOf() and changesPorts() both ask
 * isAnnouncement() first, so an event from any other port yields nothing, whatever its type.
 */
#include "platform/midi/drivers/alsa/announce.h"

namespace kelvara::midi::alsa {
namespace {

bool same(const snd_seq_addr_t& a, const snd_seq_addr_t& b) {
    return a.client == b.client && a.port == b.port;
}

}  // namespace

bool isAnnouncement(const snd_seq_event_t& event) {
    return event.source.client == kSystemClient && event.source.port == kAnnouncePort;
}

LinkNews newsOf(const snd_seq_event_t& event, const WatchedLink& link) {
    if (!isAnnouncement(event))
        return LinkNews::None;
    switch (event.type) {
        case SND_SEQ_EVENT_PORT_EXIT:
            return same(event.data.addr, link.device) ? LinkNews::PortGone : LinkNews::None;
        // A client takes all its ports with it, so the port number is not compared: for a device
        // at 24:0, the exit of client 24 is enough.
        case SND_SEQ_EVENT_CLIENT_EXIT:
            return event.data.addr.client == link.device.client ? LinkNews::PortGone
                                                                : LinkNews::None;
        case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
            // Both ends must match in their direction; another program's subscription to our port
            // may end without touching this link.
            return same(event.data.connect.sender, link.sender) &&
                           same(event.data.connect.dest, link.dest)
                       ? LinkNews::Unsubscribed
                       : LinkNews::None;
        default:
            return LinkNews::None;
    }
}

bool changesPorts(const snd_seq_event_t& event) {
    if (!isAnnouncement(event))
        return false;
    switch (event.type) {
        case SND_SEQ_EVENT_PORT_START:
        case SND_SEQ_EVENT_PORT_EXIT:
        case SND_SEQ_EVENT_PORT_CHANGE:
        case SND_SEQ_EVENT_CLIENT_CHANGE:
            return true;
        // Subscription changes land here too: they alter links, not the list of ports.
        default:
            return false;
    }
}

}  // namespace kelvara::midi::alsa
