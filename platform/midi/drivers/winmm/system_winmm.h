// The system's WinMM, behind names of our own. The system's <mmsystem.h>
// declares the same names as platform/midi/winmm/mmsystem.h (midiInOpen,
// MIDIHDR, MMSYSERR_...), which the layers above use, so the two can never
// meet in one file: system_winmm.cpp alone includes the system's headers,
// and everything else of this driver works on what is declared here.
//
// A device is opened with a notice function and its context. The system
// calls it on a thread of its own, on which no multimedia call may be made
// (the system may deadlock): it should only take note and wake a thread of
// the driver's, which does the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kelvara::midi::winmm {

// What the system says of an open device.
enum class Notice {
    Opened,     // MIM_OPEN, MOM_OPEN
    Closed,     // MIM_CLOSE, MOM_CLOSE: on our close, or the device's driver closed it
    Data,       // MIM_DATA: a short message in `message`
    LongData,   // MIM_LONGDATA: buffer `buffer` is back with `bytes` bytes in it
    Error,      // MIM_ERROR: an invalid short message was received
    LongError,  // MIM_LONGERROR: buffer `buffer` is back with an invalid or cut message
    Done,       // MOM_DONE: the long message went out
    Other,
};

struct Notification {
    Notice notice = Notice::Other;
    std::size_t buffer = 0;
    std::size_t bytes = 0;
    std::uint32_t message = 0;
};

using NoticeFunction = void (*)(void* context, const Notification& notification);

// A system call's result: 0 is success, the rest the system's MMSYSERR_ and
// MIDIERR_ values.
using Result = unsigned;
inline constexpr Result kOk = 0;

// "The specified device is not connected." (or the code, where the system
// has no text for it).
std::string resultText(Result result);
// Whether a call failed because the device is no longer there: its driver
// went (unplugged), the handle died with it.
bool meansDeviceGone(Result result);

struct DeviceCaps {
    std::string name;          // szPname, as UTF-8
    bool synthesizer = false;  // an output that is a synthesizer, not a port to a device
};

// Where the program runs under Wine once it has used WinMM, ends it with
// `status` here, after flushing the C streams, without unloading its
// DLLs: at a normal exit Wine 8 faults while it unloads its ALSA MIDI
// driver, and the process ends with SIGSEGV (status 139) whatever the
// program returned (a program that only lists the devices and returns:
// every time; one that ends this way: never, measured). Returns everywhere
// else, Windows itself among them.
void endProcessIfUnderWine(int status);

// The devices now, in the system's order: the index is the device id.
std::vector<DeviceCaps> inputDevices();
std::vector<DeviceCaps> outputDevices();

// One open input device and its buffers, each prepared for it. The buffers
// are handed to the system with addBuffer(); it gives each back with a
// LongData (or LongError) notice. Closing (the destructor) resets the
// device, which gives back every buffer it holds, then unprepares them and
// closes it.
class SystemInput {
  public:
    // Null when the system refused, with its result in `result`.
    static std::unique_ptr<SystemInput> open(unsigned device, std::size_t buffers,
                                             std::size_t bufferBytes, NoticeFunction notice,
                                             void* context, Result& result);
    ~SystemInput();
    SystemInput(const SystemInput&) = delete;
    SystemInput& operator=(const SystemInput&) = delete;

    Result start();
    Result addBuffer(std::size_t buffer);
    // The first `bytes` bytes of buffer `buffer`, while the driver holds it.
    std::span<const std::uint8_t> bytesOf(std::size_t buffer, std::size_t bytes) const;

    struct State;

  private:
    explicit SystemInput(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// One open output device with one buffer: a long message is copied into it
// and sent; the Done notice says it went out, after which the next one may
// be sent. Closing resets the device and waits (briefly) for the buffer
// before it closes it.
class SystemOutput {
  public:
    static std::unique_ptr<SystemOutput> open(unsigned device, NoticeFunction notice, void* context,
                                              Result& result);
    ~SystemOutput();
    SystemOutput(const SystemOutput&) = delete;
    SystemOutput& operator=(const SystemOutput&) = delete;

    // Sends one whole message. The system's buffer is free again after
    // the Done notice and finishLong().
    Result sendLong(std::span<const std::uint8_t> message);
    // Unprepares the buffer after its Done notice.
    Result finishLong();

    struct State;

  private:
    explicit SystemOutput(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace kelvara::midi::winmm
