/*
 * Turns sequencer events into MIDI bytes through libasound's parser, and owns the parser that the
 * header's encode template feeds. Each class allocates its parser when built and frees it when
 * destroyed; if the allocation fails the pointer stays null, which its users test.
 */
#include "platform/midi/drivers/alsa/event_bytes.h"

namespace kelvara::midi::alsa {

EventBytes::EventBytes() {
    // Decoding needs no buffer of the parser's own.
    if (snd_midi_event_new(0, &decoder_) == 0)
        snd_midi_event_no_status(decoder_, 1);
}

EventBytes::~EventBytes() {
    if (decoder_ != nullptr)
        snd_midi_event_free(decoder_);
}

std::span<const std::uint8_t> EventBytes::of(const snd_seq_event_t& event) {
    if (event.type == SND_SEQ_EVENT_SYSEX) {
        return {static_cast<const std::uint8_t*>(event.data.ext.ptr), event.data.ext.len};
    }
    if (decoder_ == nullptr)
        return {};
    snd_midi_event_reset_decode(decoder_);
    const long length = snd_midi_event_decode(decoder_, decoded_.data(),
                                              static_cast<long>(decoded_.size()), &event);
    // Zero or a negative error code, as for an event that is no MIDI message, gives an empty span;
    // cast to a size, a negative length would become huge.
    if (length <= 0)
        return {};
    return std::span<const std::uint8_t>(decoded_).first(static_cast<std::size_t>(length));
}

EventEncoder::EventEncoder() {
    // Room for the longest message that is not System Exclusive.
    snd_midi_event_new(16, &encoder_);
}

EventEncoder::~EventEncoder() {
    if (encoder_ != nullptr)
        snd_midi_event_free(encoder_);
}

}  // namespace kelvara::midi::alsa
