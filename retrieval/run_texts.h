// What the run says: its status texts and the texts of its message boxes,
// word for word as users and their scripts know them (typos included). The run
// writes them, the front ends start from "Ready.", and the benchmark and the
// tests read a run's progress from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/exchange_texts.h"
#include "platform/file/shown_name.h"

namespace kelvara::retrieval::texts {

// What the reading of a program says, and the boxes of a port that cannot
// be opened: the texts the run shares with the send.
using exchange::texts::askingAThirdTime;
using exchange::texts::disconnected;
using exchange::texts::kDataReturned;
using exchange::texts::kDisconnectedPrefix;
using exchange::texts::kInputOpenFailed;
using exchange::texts::kOutputOpenFailed;
using exchange::texts::kRetryingPrefix;
using exchange::texts::kRetryingSuffix;
using exchange::texts::kWaitingForPacket;
using exchange::texts::retrying;
using exchange::texts::verifying;

// Status texts.
inline constexpr char kReady[] = "Ready.";
inline constexpr char kFlushing[] = "Flushing input buffer...";
inline constexpr char kRetrievingPrefix[] = "Retrieving data for program #";  // + number
inline constexpr char kNoResponse[] = "No response from MIDI device";
inline constexpr char kInvalidData[] = "Invalid data received.";
inline constexpr char kWritingPrefix[] = "Writing program data to file: ";          // + file name
inline constexpr char kSavedPrefix[] = "Program data saved to ";                    // + file name
inline constexpr char kAbortedPrefix[] = "Processing aborted by user at program#";  // + number
// A stop that came before the first program was asked for (while the ports
// opened, during the flush): no program to name.
inline constexpr char kAbortedBeforeAny[] =
    "Processing aborted by user before any program was retrieved";
// A program that lost bytes on every attempt.
inline constexpr char kLostNotSavedPrefix[] = "Program #";  // + number + suffix
inline constexpr char kLostNotSavedSuffix[] = " not saved: MIDI data lost";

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
// A text that names no program ("Invalid data received."), in a line that
// stands alone: "Program #2: Invalid data received.".
inline std::string ofProgram(unsigned program, const std::string& text) {
    return "Program #" + std::to_string(program) + ": " + text;
}
// With the xruns the MIDI server reported while it was read, when it did.
inline std::string lostNotSaved(unsigned program, std::uint32_t xruns = 0) {
    std::string text = kLostNotSavedPrefix + std::to_string(program) + kLostNotSavedSuffix;
    if (xruns > 0) {
        text += " (" + std::to_string(xruns) + (xruns == 1 ? " xrun" : " xruns") +
                " reported while it was read)";
    }
    return text;
}

// A verified run (each program asked for twice; the second and third
// readings are said by the reading itself, exchange/exchange_texts.h): a
// program no two answers agreed on, and the saved text, which says the file
// was verified.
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

// A comparison with a backup folder: each program's last status, the
// file's and the folder's names as messages show them (shownName).
inline std::string sameAs(unsigned program, const std::string& file) {
    return "Program #" + std::to_string(program) + " is the same as " + shownName(file);
}
// `where`: "at byte 212: the data" and the like (exchange/program_comparison.h).
inline std::string differsFrom(unsigned program, const std::string& file,
                               const std::string& where) {
    return "Program #" + std::to_string(program) + " differs from " + shownName(file) + " " + where;
}
inline std::string noFileFor(unsigned program, const std::string& folder) {
    return "Program #" + std::to_string(program) + ": no file for it in " + shownName(folder);
}
// The program's file is there and cannot be compared with: `why` is one
// of the reasons below.
inline std::string notComparedWith(unsigned program, const std::string& file,
                                   const std::string& why) {
    return "Program #" + std::to_string(program) + " not compared: " + shownName(file) + " " + why;
}
// `reason`: the system's ("Permission denied", "Too many levels of
// symbolic links").
inline std::string backupUnreadable(const std::string& reason) {
    return "cannot be read: " + reason;
}
inline constexpr char kBackupIsAFolder[] = "is a folder";
inline constexpr char kBackupNotRegular[] = "is not a regular file";
inline std::string backupTooLong(std::size_t longest) {
    return "is not a program file: it is longer than " + std::to_string(longest) + " bytes";
}
inline constexpr char kBackupNotADump[] =
    "is not a program file: it does not begin with the device's program dump";
inline std::string backupOfOtherProgram(unsigned held, unsigned named) {
    return "holds program #" + std::to_string(held) + ", not #" + std::to_string(named);
}

// Message boxes.
inline constexpr char kRangeReversed[] =
    "Start program number must be less than end program number";
inline constexpr char kPacketMissing[] = "User alogrithm data not received.";
inline constexpr char kFileOpenFailed[] = "Unable to open output file";

// A destination folder the run cannot save in, said once before any
// request: its full path and why ("does not exist", "is not a folder",
// "cannot be written: " and the system's reason).
inline std::string destinationRefused(const std::string& folder, const std::string& why) {
    return "The destination folder " + folder + " " + why + ".";
}

}  // namespace kelvara::retrieval::texts
