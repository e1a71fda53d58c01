/*
 * Passes the error texts of RtMidi and libasound to noise::libraryMessage. quietLibraries installs
 * the hooks once per process, and makePort calls it before it constructs a client, so a failure to
 * open the sequencer already goes that way.
 */
#include "platform/midi/drivers/rtmidi/rtmidi_clients.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/midi/drivers/common/library_noise.h"

namespace kelvara::midi::rtmidi {

std::string oneLine(std::string text) {
    // Breaks become spaces first, so that the trimming below removes those at either end too.
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
}

namespace {

// libasound's own messages ("ALSA lib seq_hw.c:...: open /dev/snd/seq
// failed") go where the other libraries' go.
void alsaLibraryError(const char* file, int line, const char* function, int err, const char* fmt,
                      ...) {
    // A longer text is cut to 511 characters and the terminator.
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    char where[768];
    // With err 0 the last two strings are empty; otherwise the line ends in ": " and libasound's
    // text for the code.
    std::snprintf(where, sizeof where, "%s:%d:(%s) %s%s%s", file, line, function, text,
                  err != 0 ? ": " : "", err != 0 ? snd_strerror(err) : "");
    noise::libraryMessage("ALSA", where);
}

}  // namespace

void quietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        noise::captureStandardError();
        snd_lib_error_set_handler(&alsaLibraryError);
    });
}

void onListingError(RtMidiError::Type, const std::string& text, void*) {
    noise::libraryMessage("RtMidi", oneLine(text));
}

}  // namespace kelvara::midi::rtmidi
