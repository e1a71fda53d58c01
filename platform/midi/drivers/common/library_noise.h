// What the MIDI libraries print on their own (libasound's and JACK's
// messages, through the error handlers the drivers set) is kept off the
// user's terminal, where the front ends say in one line what went wrong;
// with KELVARA_DEBUG set (to anything but empty or 0) it goes to standard
// error as the library said it.
#pragma once

#include <string_view>

namespace kelvara::midi::noise {

// KELVARA_DEBUG is set, and not to 0.
bool debugWanted();

// One message of a library's (`library`: "ALSA", "JACK"): on standard
// error with KELVARA_DEBUG, else dropped.
void libraryMessage(std::string_view library, std::string_view text);

}  // namespace kelvara::midi::noise
