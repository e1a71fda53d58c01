// What the reading of a program from the device says, and the boxes of a
// port that cannot be opened: the texts the retrieval and the send share,
// word for word as users and their scripts know them (typos included).
#pragma once

#include <string>

namespace kelvara::exchange::texts {

// Status texts of a program's exchange.
inline constexpr char kDataReturned[] = "Data returned from MIDI device!";
inline constexpr char kWaitingForPacket[] = "Waiting for user algorithm data packet...";
// A program asked for again because the driver reported lost bytes.
inline constexpr char kRetryingPrefix[] = "Retrying program #";  // + number + suffix
inline constexpr char kRetryingSuffix[] = ": MIDI data lost";

inline std::string retrying(unsigned program) {
    return kRetryingPrefix + std::to_string(program) + kRetryingSuffix;
}
// A program asked for again because the MIDI server reported an xrun while
// it was read: the answer is kept once a second one agrees with it.
inline constexpr char kConfirmingPrefix[] = "Reading program #";  // + number + suffix
inline constexpr char kConfirmingSuffix[] = " again: the MIDI server ran late while it was read";
inline std::string confirming(unsigned program) {
    return kConfirmingPrefix + std::to_string(program) + kConfirmingSuffix;
}
// Whether a status says that a program is asked for again, for either reason.
inline bool asksAgain(const std::string& status) {
    return status.starts_with(kRetryingPrefix) || status.starts_with(kConfirmingPrefix);
}
// The device's port, the connection to it or the MIDI server went away:
// the run ends at the program in hand, which is not saved.
inline constexpr char kDisconnectedPrefix[] = "MIDI device disconnected: ";  // + what went
inline std::string disconnected(const std::string& what) {
    return kDisconnectedPrefix + what;
}

// A verified reading (each program asked for twice): the second reading,
// and the third when the first two differ.
inline std::string verifying(unsigned program) {
    return "Verifying program #" + std::to_string(program);
}
inline std::string askingAThirdTime(unsigned program) {
    return "Verifying program #" + std::to_string(program) +
           ": answers differ, asking a third time";
}

// Message boxes.
inline constexpr char kOutputOpenFailed[] =
    "Unable to initialize MIDI output driver.  Can't proceed";
inline constexpr char kInputOpenFailed[] = "Unable to initialize MIDI input driver.  Can't proceed";

}  // namespace kelvara::exchange::texts
