/*
 * Opens and closes a sequencer client, and routes libasound's error messages to the handling
 * shared with other libraries. The handler is global to libasound, so it is installed once, ahead
 * of the first open, whose own failure may already produce a message.
 */
#include "platform/midi/drivers/alsa/seq_client.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/midi/drivers/common/library_noise.h"

namespace kelvara::midi::alsa {
namespace {

// libasound's own messages ("ALSA lib seq_hw.c:...: open /dev/snd/seq
// failed") go where the other libraries' go.
void libraryError(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    char where[768];
    // The error's text is added only for a nonzero code; what does not fit the buffers is cut off.
    std::snprintf(where, sizeof where, "%s:%d:(%s) %s%s%s", file, line, function, text,
                  err != 0 ? ": " : "", err != 0 ? snd_strerror(err) : "");
    noise::libraryMessage("ALSA", where);
}

}  // namespace

void quietLibasound() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&libraryError); });
}

std::unique_ptr<SeqClient> SeqClient::open(const char* name, std::string& reason) {
    quietLibasound();
    snd_seq_t* seq = nullptr;
    if (const int err = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0); err < 0) {
        reason = std::string("cannot open the ALSA sequencer (") + snd_strerror(err) + ")";
        return nullptr;
    }
    snd_seq_set_client_name(seq, name);
    const int id = snd_seq_client_id(seq);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SeqClient>(new SeqClient(seq, id));
}

SeqClient::~SeqClient() {
    snd_seq_close(seq_);
}

}  // namespace kelvara::midi::alsa
