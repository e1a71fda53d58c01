#include "platform/midi/drivers/rtmidi/rtmidi_messages.h"

#include <array>

namespace kelvara::midi {

bool meansInputLoss(std::string_view line) {
    // RtMidi 5's texts, as its ALSA input thread writes them.
    static constexpr std::array<std::string_view, 6> kLoss{
        "MIDI input buffer overrun",   "unknown MIDI input error",     "event parsing error",
        "message queue limit reached", "error resizing buffer memory",
        "error initializing",  // the MIDI event parser or the buffer: no input at all
    };
    if (!line.starts_with("MidiInAlsa"))
        return false;
    for (const std::string_view sign : kLoss) {
        if (line.find(sign) != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace kelvara::midi
