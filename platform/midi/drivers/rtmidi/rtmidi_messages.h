// What RtMidi's own messages say about the data. RtMidi's ALSA input thread
// writes its troubles to std::cerr rather than through the error callback,
// and some of them mean that received bytes are gone; the errors of a
// send come through the callback.
#pragma once

#include <string_view>

namespace kelvara::midi {

// A line RtMidi wrote that means received MIDI data was lost (an overrun of
// the sequencer's input queue, an event it could not read or decode, its
// own queue full, its input thread given up).
bool meansInputLoss(std::string_view line);

}  // namespace kelvara::midi
