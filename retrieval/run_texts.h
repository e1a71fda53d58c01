// What the run says: its status texts and the texts of its message boxes,
// word for word as users have always read them (typos included). The run
// writes them, the front ends start from "Ready.", and the benchmark and the
// tests read a run's progress from them.
#pragma once

#include <string>

namespace kelvara::retrieval::texts {

// Status texts.
inline constexpr char kReady[] = "Ready.";
inline constexpr char kFlushing[] = "Flushing input buffer...";
inline constexpr char kRetrievingPrefix[] = "Retrieving data for program #";  // + number
inline constexpr char kNoResponse[] = "No response from MIDI device";
inline constexpr char kInvalidData[] = "Invalid data received.";
inline constexpr char kDataReturned[] = "Data returned from MIDI device!";
inline constexpr char kWaitingForPacket[] = "Waiting for user algorithm data packet...";
inline constexpr char kWritingPrefix[] = "Writing program data to file: ";          // + file name
inline constexpr char kSavedPrefix[] = "Program data saved to ";                    // + file name
inline constexpr char kAbortedPrefix[] = "Processing aborted by user at program#";  // + number
// A program asked for again because the driver reported lost bytes.
inline constexpr char kRetryingPrefix[] = "Retrying program #";  // + number + suffix
inline constexpr char kRetryingSuffix[] = ": MIDI data lost";
// A program that lost bytes on every attempt.
inline constexpr char kLostNotSavedPrefix[] = "Program #";  // + number + suffix
inline constexpr char kLostNotSavedSuffix[] = " not saved: MIDI data lost";
// The device's port, the connection to it or the MIDI server went away:
// the run ends at the program in hand, which is not saved.
inline constexpr char kDisconnectedPrefix[] = "MIDI device disconnected: ";  // + what went

inline std::string retrieving(unsigned program) {
    return kRetrievingPrefix + std::to_string(program);
}
inline std::string writing(const std::string& fileName) {
    return kWritingPrefix + fileName;
}
inline std::string saved(const std::string& fileName) {
    return kSavedPrefix + fileName;
}
inline std::string aborted(unsigned program) {
    return kAbortedPrefix + std::to_string(program);
}
inline std::string disconnected(const std::string& what) {
    return kDisconnectedPrefix + what;
}
inline std::string retrying(unsigned program) {
    return kRetryingPrefix + std::to_string(program) + kRetryingSuffix;
}
inline std::string lostNotSaved(unsigned program) {
    return kLostNotSavedPrefix + std::to_string(program) + kLostNotSavedSuffix;
}

// A verified run (each program asked for twice): the second reading, the
// third when the first two differ, a program no two answers agreed on, and
// the saved text, which says the file was verified.
inline std::string verifying(unsigned program) {
    return "Verifying program #" + std::to_string(program);
}
inline std::string askingAThirdTime(unsigned program) {
    return "Verifying program #" + std::to_string(program) +
           ": answers differ, asking a third time";
}
inline std::string answersDiffer(unsigned program) {
    return "Program #" + std::to_string(program) + " not saved: answers differ";
}
inline std::string savedVerified(const std::string& fileName, unsigned agreeing,
                                 unsigned compared) {
    return kSavedPrefix + fileName + " (verified: " +
           (agreeing == compared
                ? std::string("both answers agree")
                : std::to_string(agreeing) + " of " + std::to_string(compared) + " answers agree") +
           ")";
}

// A comparison with a backup folder: each program's last status.
inline std::string sameAs(unsigned program, const std::string& file) {
    return "Program #" + std::to_string(program) + " is the same as " + file;
}
// `where`: "at byte 212: the data" and the like (program_comparison.h).
inline std::string differsFrom(unsigned program, const std::string& file,
                               const std::string& where) {
    return "Program #" + std::to_string(program) + " differs from " + file + " " + where;
}
inline std::string noFileFor(unsigned program, const std::string& folder) {
    return "Program #" + std::to_string(program) + ": no file for it in " + folder;
}

// Message boxes.
inline constexpr char kRangeReversed[] =
    "Start program number must be less than end program number";
inline constexpr char kOutputOpenFailed[] =
    "Unable to initialize MIDI output driver.  Can't proceed";
inline constexpr char kInputOpenFailed[] = "Unable to initialize MIDI input driver.  Can't proceed";
inline constexpr char kPacketMissing[] = "User alogrithm data not received.";
inline constexpr char kFileOpenFailed[] = "Unable to open output file";

// A destination folder the run cannot save in, said once before any
// request: its full path and why ("does not exist", "is not a folder",
// "cannot be written: " and the system's reason).
inline std::string destinationRefused(const std::string& folder, const std::string& why) {
    return "The destination folder " + folder + " " + why + ".";
}

}  // namespace kelvara::retrieval::texts
