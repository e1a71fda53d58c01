// Events to bytes and back, and what the announce port's events mean for an
// open direction and for a listing that follows the ports.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/midi/drivers/alsa/announce.h"
#include "platform/midi/drivers/alsa/event_bytes.h"
#include "platform/midi/drivers/alsa/port_names.h"

namespace kelvara::midi::alsa {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the decoder by reference, so that a test can pass several events through one decoder and
// see whether state carries over. The bytes are copied into a vector of their own.
Bytes bytesOf(EventBytes& decoder, const snd_seq_event_t& event) {
    const auto bytes = decoder.of(event);
    return {bytes.begin(), bytes.end()};
}

// Encodes one message into events, with at most piece bytes in each SysEx event. The events are
// shallow copies: the data pointer of a SysEx event must not be followed after the return, when
// the local encoder is gone. A caller that needs those bytes passes pieces, which gets one entry
// for each SysEx event, in order.
std::vector<snd_seq_event_t> eventsOf(const Bytes& message, std::size_t piece,
                                      std::vector<Bytes>* pieces = nullptr) {
    EventEncoder encoder;
    std::vector<snd_seq_event_t> events;
    EXPECT_TRUE(encoder.encode(message, piece, [&](snd_seq_event_t& event) {
        events.push_back(event);
        if (pieces != nullptr && event.type == SND_SEQ_EVENT_SYSEX) {
            // Copies the bytes inside the callback, while the pointer is still good.
            const auto* data = static_cast<const std::uint8_t*>(event.data.ext.ptr);
            pieces->emplace_back(data, data + event.data.ext.len);
        }
        return true;
    }));
    return events;
}

TEST(AlsaEventBytes, SystemExclusiveInPiecesAndBackByteForByte) {
    Bytes message{0xF0};
    // The mask keeps each byte below 0x80, so none of the 600 can be taken for a status byte.
    for (int i = 0; i < 600; ++i) message.push_back(static_cast<std::uint8_t>(i & 0x7F));
    message.push_back(0xF7);
    std::vector<Bytes> pieces;
    const auto events = eventsOf(message, 256, &pieces);
    // The message is 1 + 600 + 1 = 602 bytes, cut into 256, 256 and 90.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 256u);
    EXPECT_EQ(pieces[2].size(), message.size() - 512);
    EventBytes decoder;
    Bytes back;
    for (std::size_t i = 0; i < events.size(); ++i) {
        snd_seq_event_t event = events[i];
        // Points the copied event at the saved bytes, since its own pointer dates from the encoder
        // that eventsOf has destroyed.
        event.data.ext.ptr = pieces[i].data();
        const Bytes bytes = bytesOf(decoder, event);
        back.insert(back.end(), bytes.begin(), bytes.end());
    }
    // One decoder takes the pieces in order; the joined result must have F0 and F7 once each, with
    // nothing added at the cuts.
    EXPECT_EQ(back, message);
}

TEST(AlsaEventBytes, OtherMessagesEachWithTheirStatusAndAnnouncementsWithNone) {
    // The same decoder serves the whole test, so a status remembered from one message would show
    // in the next.
    EventBytes decoder;
    const Bytes noteOn{0x90, 0x40, 0x7F};
    const auto events = eventsOf(noteOn, 256);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, SND_SEQ_EVENT_NOTEON);
    // Twice: no running status, the second keeps its status byte.
    EXPECT_EQ(bytesOf(decoder, events[0]), noteOn);
    EXPECT_EQ(bytesOf(decoder, events[0]), noteOn);
    const auto program = eventsOf({0xC3, 0x05}, 256);
    ASSERT_EQ(program.size(), 1u);
    EXPECT_EQ(bytesOf(decoder, program[0]), (Bytes{0xC3, 0x05}));
    const auto clock = eventsOf({0xF8}, 256);
    ASSERT_EQ(clock.size(), 1u);
    EXPECT_EQ(bytesOf(decoder, clock[0]), (Bytes{0xF8}));

    snd_seq_event_t announcement;
    // Clears the event first, as a local one starts with undefined fields.
    snd_seq_ev_clear(&announcement);
    announcement.type = SND_SEQ_EVENT_PORT_START;
    EXPECT_TRUE(bytesOf(decoder, announcement).empty());
}

snd_seq_addr_t at(int client, int port) {
    return {static_cast<unsigned char>(client), static_cast<unsigned char>(port)};
}

// The default source 0:1 is the sequencer's own announce port (system client 0, port 1). Passing
// another source makes the same event come from an ordinary client.
snd_seq_event_t announced(snd_seq_event_type_t type, snd_seq_addr_t source = at(0, 1)) {
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    event.type = type;
    event.source = source;
    return event;
}

// For events about a port. Client events use it too, and there only the client number counts.
snd_seq_event_t aboutPort(snd_seq_event_type_t type, snd_seq_addr_t port,
                          snd_seq_addr_t source = at(0, 1)) {
    snd_seq_event_t event = announced(type, source);
    event.data.addr = port;
    return event;
}

// An unsubscription names both ends in data.connect. It shares a union with data.addr, so an event
// carries one or the other.
snd_seq_event_t unsubscribed(snd_seq_addr_t sender, snd_seq_addr_t dest) {
    snd_seq_event_t event = announced(SND_SEQ_EVENT_PORT_UNSUBSCRIBED);
    event.data.connect.sender = sender;
    event.data.connect.dest = dest;
    return event;
}

TEST(AlsaAnnouncements, TellAnOpenDirectionOfItsDeviceAlone) {
    // Our input 128:0 reads from the device's port 20:0.
    const WatchedLink input{at(20, 0), at(128, 0), at(20, 0)};
    // The output runs the other way, so the first two addresses swap, while the third stays the
    // device's port 20:0.
    const WatchedLink output{at(128, 0), at(20, 0), at(20, 0)};
    struct Case {
        snd_seq_event_t event;
        LinkNews input;
        LinkNews output;
    };
    // Port 20:1 and client 21 differ from the device in one number each and must not match. The
    // exit of client 20 takes its ports along, so it counts as PortGone. An unsubscription must
    // match both ends in their direction: 20:0 to 128:0 concerns the input alone, and 20:0 to
    // 130:0 is another reader's link.
    const Case cases[] = {
        {aboutPort(SND_SEQ_EVENT_PORT_EXIT, at(20, 0)), LinkNews::PortGone, LinkNews::PortGone},
        {aboutPort(SND_SEQ_EVENT_PORT_EXIT, at(20, 1)), LinkNews::None, LinkNews::None},
        {aboutPort(SND_SEQ_EVENT_PORT_EXIT, at(21, 0)), LinkNews::None, LinkNews::None},
        {aboutPort(SND_SEQ_EVENT_CLIENT_EXIT, at(20, 0)), LinkNews::PortGone, LinkNews::PortGone},
        {aboutPort(SND_SEQ_EVENT_CLIENT_EXIT, at(129, 0)), LinkNews::None, LinkNews::None},
        {aboutPort(SND_SEQ_EVENT_PORT_START, at(20, 0)), LinkNews::None, LinkNews::None},
        {unsubscribed(at(20, 0), at(128, 0)), LinkNews::Unsubscribed, LinkNews::None},
        {unsubscribed(at(128, 0), at(20, 0)), LinkNews::None, LinkNews::Unsubscribed},
        {unsubscribed(at(20, 0), at(130, 0)), LinkNews::None, LinkNews::None},
        // The same events from anyone but the announce port mean nothing.
        {aboutPort(SND_SEQ_EVENT_PORT_EXIT, at(20, 0), at(20, 0)), LinkNews::None, LinkNews::None},
    };
    // Each event is put to both links, and the index is streamed to name the failing row.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(newsOf(cases[i].event, input), cases[i].input) << "case " << i;
        EXPECT_EQ(newsOf(cases[i].event, output), cases[i].output) << "case " << i;
    }
}

TEST(AlsaAnnouncements, PortsChangeWithPortsNotWithClientsAlone) {
    EXPECT_TRUE(changesPorts(aboutPort(SND_SEQ_EVENT_PORT_START, at(20, 0))));
    EXPECT_TRUE(changesPorts(aboutPort(SND_SEQ_EVENT_PORT_EXIT, at(20, 0))));
    EXPECT_TRUE(changesPorts(aboutPort(SND_SEQ_EVENT_PORT_CHANGE, at(20, 0))));
    // A changed client counts although no port is named, unlike a client that starts or exits.
    EXPECT_TRUE(changesPorts(aboutPort(SND_SEQ_EVENT_CLIENT_CHANGE, at(20, 0))));
    // A listing opens and closes a client with no port: listing again for
    // it would never end.
    EXPECT_FALSE(changesPorts(aboutPort(SND_SEQ_EVENT_CLIENT_START, at(130, 0))));
    EXPECT_FALSE(changesPorts(aboutPort(SND_SEQ_EVENT_CLIENT_EXIT, at(130, 0))));
    EXPECT_FALSE(changesPorts(unsubscribed(at(20, 0), at(128, 0))));
    // A port start counts above; from 20:0 instead of the announce port it does not.
    EXPECT_FALSE(changesPorts(aboutPort(SND_SEQ_EVENT_PORT_START, at(20, 0), at(20, 0))));
}

TEST(AlsaPortNames, AsSettingsFilesHoldThem) {
    // The form is client name, colon, port name, space, then the address as client:port.
    EXPECT_EQ(alsaPortName("Virtual Raw MIDI 0-0", "VirMIDI 0-0", 16, 0),
              "Virtual Raw MIDI 0-0:VirMIDI 0-0 16:0");
    const PortInfo through =
        alsaPortInfo(alsaPortName("Midi Through", "Midi Through Port-0", 14, 0));
    EXPECT_TRUE(through.loopback);
    EXPECT_EQ(through.device, "14");
    // The port name has spaces and ends in a number of its own, so the device must come from the
    // final "20:0", not from the "1" before it.
    const PortInfo card = alsaPortInfo("UMC204HD 192k:UMC204HD 192k MIDI 1 20:0");
    EXPECT_TRUE(card.physical);
    EXPECT_EQ(card.device, "20");
    const PortInfo ours = alsaPortInfo(alsaPortName("kelvara", "in", 129, 0));
    // Our own client's port is marked as such and must not pass for hardware.
    EXPECT_TRUE(ours.ownPort);
    EXPECT_FALSE(ours.physical);
}

}  // namespace
}  // namespace kelvara::midi::alsa
