// The input pool of Kelvara's ALSA input client: the events the kernel holds
// for it while it cannot read (stopped, or busy). A System Exclusive event
// takes a cell for each 28 bytes or so.
//
// The kernel gives a client 200 cells unless asked, and takes a request of
// 1 to 2000; anything else it ignores without an error, and libasound
// passes the size on as an int, so a larger number wraps around. The pool
// is therefore chosen here, within the kernel's range, and what the kernel
// then holds is read back.
#pragma once

#include <alsa/asoundlib.h>

#include <optional>
#include <string>

namespace kelvara::midi::alsa {

// The kernel's largest input pool for a client, and the one it gives a
// client that does not ask.
inline constexpr int kMostInputPool = 2000;
inline constexpr int kKernelInputPool = 200;

struct InputPoolChoice {
    int cells = kMostInputPool;
    std::string problem;  // not empty: the value is refused, and why
};

// KELVARA_ALSA_INPUT_POOL's value (null or empty: not set, kMostInputPool).
// A whole number of cells, at least 1; one above kMostInputPool takes
// kMostInputPool, the most the kernel keeps. Anything else is refused:
// "KELVARA_ALSA_INPUT_POOL is 'x': not a number of events (1 to 2000)".
InputPoolChoice inputPoolFrom(const char* value);

// Asks the kernel for `cells` (1 to kMostInputPool) as the client's input
// pool, and reads back what it holds; why not, if it does not hold that.
std::optional<std::string> applyInputPool(snd_seq_t* seq, int cells);

}  // namespace kelvara::midi::alsa
