// The MIDI bytes of a sequencer event: a System Exclusive event's own bytes
// (a piece of a message: the sequencer cuts long ones into several events,
// the first holding the F0, the last the F7), any other MIDI event decoded
// to its bytes with its status byte (no running status). Events that carry
// no MIDI (the system's announcements, a queue's) give none.
#pragma once

#include <alsa/asoundlib.h>

#include <array>
#include <cstdint>
#include <span>

namespace kelvara::midi::alsa {

class EventBytes {
  public:
    EventBytes();
    ~EventBytes();
    EventBytes(const EventBytes&) = delete;
    EventBytes& operator=(const EventBytes&) = delete;

    // Valid until the next call, and while the event lives.
    std::span<const std::uint8_t> of(const snd_seq_event_t& event);

  private:
    snd_midi_event_t* decoder_ = nullptr;
    std::array<std::uint8_t, 16> decoded_{};
};

// Sequencer events for a message given as bytes, one by one into `send`:
// a System Exclusive message (F0 ...) in pieces of at most `piece` bytes,
// anything else encoded into the events it makes. `send` returns false to
// stop (the sequencer refused); false then.
class EventEncoder {
  public:
    EventEncoder();
    ~EventEncoder();
    EventEncoder(const EventEncoder&) = delete;
    EventEncoder& operator=(const EventEncoder&) = delete;

    template <typename Send>
    bool encode(std::span<const std::uint8_t> message, std::size_t piece, Send send);

  private:
    snd_midi_event_t* encoder_ = nullptr;
};

template <typename Send>
bool EventEncoder::encode(std::span<const std::uint8_t> message, std::size_t piece, Send send) {
    if (!message.empty() && message.front() == 0xF0) {
        for (std::size_t at = 0; at < message.size(); at += piece) {
            const std::size_t length = std::min(piece, message.size() - at);
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            // The sequencer copies the bytes; it does not write them.
            snd_seq_ev_set_sysex(&event, static_cast<unsigned>(length),
                                 const_cast<std::uint8_t*>(message.data() + at));
            if (!send(event))
                return false;
        }
        return true;
    }
    if (encoder_ == nullptr)
        return false;
    snd_midi_event_reset_encode(encoder_);
    for (const std::uint8_t byte : message) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        if (snd_midi_event_encode_byte(encoder_, byte, &event) == 1 &&
            event.type != SND_SEQ_EVENT_NONE && !send(event))
            return false;
    }
    return true;
}

}  // namespace kelvara::midi::alsa
