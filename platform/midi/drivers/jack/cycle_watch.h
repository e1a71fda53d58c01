// Tells, in a client's process callback, how many cycles the server ran
// without this client since its last one: every cycle a client is run for
// begins one period after the last, so a longer step means the server went
// on without it, and the events of the cycles in between are gone. Only
// the process callback uses it (no atomics, no allocation).
#pragma once

#include <jack/jack.h>

#include <algorithm>
#include <cstdint>

namespace kelvara::midi::jack {

class CycleWatch {
  public:
    // The cycles missed before this one; 0 on the first cycle. After a
    // change of period the step is the old period or the new one.
    std::uint64_t missedBefore(jack_client_t* client, jack_nframes_t frames) {
        const jack_nframes_t now = jack_last_frame_time(client);
        std::uint64_t missed = 0;
        if (seen_) {
            const jack_nframes_t step = now - last_;  // wraps as the frame counter does
            if (step > std::max(frames, lastPeriod_))
                missed = std::max<jack_nframes_t>(1, step / frames - 1);
        }
        seen_ = true;
        last_ = now;
        lastPeriod_ = frames;
        return missed;
    }

  private:
    bool seen_ = false;
    jack_nframes_t last_ = 0;
    jack_nframes_t lastPeriod_ = 0;
};

}  // namespace kelvara::midi::jack
