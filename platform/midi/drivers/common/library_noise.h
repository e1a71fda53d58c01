// What the MIDI libraries print on their own (RtMidi's warnings, libasound's
// and JACK's messages) is kept off the user's terminal, where the front ends
// say in one line what went wrong; with KELVARA_DEBUG set (to anything but
// empty or 0) it goes to standard error as the library said it.
//
// RtMidi writes some of it straight to std::cerr, among it the one sign of
// lost ALSA input it gives ("MIDI input buffer overrun"). So std::cerr is
// read line by line, from the first capture on: each line goes to the
// listeners, on the thread that wrote it, and then the way of the rest. Only
// the MIDI libraries write to std::cerr in this program.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kelvara::midi::noise {

// KELVARA_DEBUG is set, and not to 0.
bool debugWanted();

// One message of a library's (`library`: "RtMidi", "ALSA", "JACK"): on
// standard error with KELVARA_DEBUG, else dropped.
void libraryMessage(std::string_view library, std::string_view text);

// Reads std::cerr from now on, for the rest of the process (once is enough;
// more calls change nothing). Call before a library is first used.
void captureStandardError();

// Hears every whole line written to std::cerr while it lives, captured or
// not yet: call captureStandardError() first. Called on the writing thread,
// with no lock of the caller's held; it must be quick and must not write to
// std::cerr itself.
class CerrListener {
  public:
    using Hear = std::function<void(std::string_view line)>;
    explicit CerrListener(Hear hear);
    ~CerrListener();
    CerrListener(const CerrListener&) = delete;
    CerrListener& operator=(const CerrListener&) = delete;

  private:
    int id_;
};

}  // namespace kelvara::midi::noise
