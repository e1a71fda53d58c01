// Sends program files back to the device: every file is read and checked
// first, each broken one is reported and left out, the rest go out one after
// the other through the MIDI output, each message whole and followed by a
// pause in which the device stores what it received.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/gsp2101/gsp2101_model.h"
#include "restore/send_front_end.h"

namespace kelvara::restore {

// The pause after each message, in which the device stores what it
// received: what --pause accepts, and its default.
inline constexpr std::uint32_t kDefaultPauseMs = 150;
inline constexpr std::uint32_t kLongestPauseMs = 60000;

struct SendRequest {
    std::vector<std::string> files;  // in the order of sending
    std::uint32_t asProgram = 0;     // 0: each file's own number; else 1 to 200
    std::uint32_t pauseMs = kDefaultPauseMs;
    // Each file's slot read back once its pause is over, and compared with
    // what was sent: the only sign that the device stored it. An answer
    // that differs is taken again (restore/read_back.h). Opens the MIDI
    // input too.
    bool verify = false;
};

struct SendOutcome {
    enum class Ending {
        Completed,         // every planned file was sent
        NothingToSend,     // every file was refused
        Declined,          // the front end did not confirm
        OutputOpenFailed,  // exchange::texts::kOutputOpenFailed
        InputOpenFailed,   // exchange::texts::kInputOpenFailed, when verifying
        OutputFailed,      // the output refused a message or did not finish one
        Stopped,           // Stop after a file
        OutOfMemory,
    };
    struct File {
        std::string path;
        bool sent = false;
        std::uint16_t program = 0;  // the slot it went to (or would have)
        std::string reason;         // why it was not sent
        bool ofBank = false;        // one program of a bank: `path` names its place
        // Verified: the slot read back holds what was sent. Else, for a
        // file sent under verify, `mismatch` says what the slot holds
        // (where it differs, or why it could not be read back).
        bool verified = false;
        std::string mismatch;
    };
    Ending ending = Ending::Completed;
    std::vector<File> files;  // in the order of the request

    unsigned sentCount() const;
    bool allSent() const { return sentCount() == files.size(); }
    // Files sent whose slot, read back, did not hold what was sent.
    unsigned mismatchCount() const;
};

// Runs on the caller's thread from start to end; clears g_stopRequested
// once the output is open, and tests it after a pump before the first file,
// after each file and through the pause before the next one, which Stop
// ends. The last file is followed by no pause. The files are program
// files of `device`, and go to it.
SendOutcome runSend(SendFrontEnd& frontEnd, const SendRequest& request,
                    const device::DeviceModel& device = device::gsp2101::model());

}  // namespace kelvara::restore
