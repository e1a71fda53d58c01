// A client of ALSA's sequencer, owned: opened by name, closed with the
// object. libasound's own messages are kept off the terminal from the first
// open on (library_noise): what went wrong reaches the user as one line of
// reason from the driver.
#pragma once

#include <alsa/asoundlib.h>

#include <memory>
#include <string>

namespace kelvara::midi::alsa {

class SeqClient {
  public:
    // Null with why in `reason` ("cannot open the ALSA sequencer (No such
    // file or directory)") when the sequencer cannot be opened.
    static std::unique_ptr<SeqClient> open(const char* name, std::string& reason);
    ~SeqClient();
    SeqClient(const SeqClient&) = delete;
    SeqClient& operator=(const SeqClient&) = delete;

    snd_seq_t* get() const { return seq_; }
    int id() const { return id_; }

  private:
    SeqClient(snd_seq_t* seq, int id) : seq_(seq), id_(id) {}
    snd_seq_t* seq_;
    int id_;
};

// libasound's error handler goes to library_noise; once for the process.
void quietLibasound();

}  // namespace kelvara::midi::alsa
