// What sending program files says: its status texts, and the reasons a file
// is refused or not sent, each naming the file (and, for a broken file, the
// byte where it goes wrong). The run writes them, the front ends show them,
// the tests read a send's progress from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "device/device_model.h"
#include "platform/midi/winmm/midi_bytes.h"

namespace kelvara::restore::texts {

// "0xE9".
inline std::string hexByte(unsigned byte) {
    return "0x" + midi::hexByte(static_cast<std::uint8_t>(byte));
}

// Status texts, one for each file.
inline std::string sending(const std::string& file, unsigned program) {
    return "Sending " + file + " to program #" + std::to_string(program);
}
inline std::string sent(const std::string& file, unsigned program) {
    return "Sent " + file + " to program #" + std::to_string(program);
}
// Sending with verify: the slot read back, and what it held.
inline std::string readingBack(const std::string& file, unsigned program) {
    return "Reading back program #" + std::to_string(program) + " to check " + file;
}
// An answer that differs from what was sent may have been spoiled on its
// way in: the slot is read again (`reading` 2), and a third time when the
// two answers differ from each other too.
inline std::string readingBackAgain(const std::string& file, unsigned program, unsigned reading) {
    return "Reading back program #" + std::to_string(program) +
           (reading == 2 ? " again to check " + file + ": its answer differs from what was sent"
                         : " a third time to check " + file + ": its answers differ");
}
inline std::string verified(const std::string& file, unsigned program) {
    return "Verified program #" + std::to_string(program) + ": the device holds " + file +
           " as sent";
}
// `where`: "at byte 212: the data" and the like.
inline std::string notAsSent(const std::string& file, unsigned program, const std::string& where) {
    return "Program #" + std::to_string(program) + " on the device differs from " + file +
           " as sent, " + where;
}
inline std::string notReadBack(const std::string& file, unsigned program, const std::string& why) {
    return "Program #" + std::to_string(program) + " could not be read back to check " + file +
           ": " + why;
}
inline constexpr char kNoResponse[] = "no response from MIDI device";
inline constexpr char kDumpNotReadBack[] = "the device did not answer with the program's dump";
inline constexpr char kPacketNotReadBack[] = "its user-algorithm packet did not come";
inline constexpr char kDataLost[] = "MIDI data lost on every attempt";
inline constexpr char kAnswersDiffer[] =
    "no two of its three answers agree, and none holds what was sent";

inline std::string stopped(const std::string& file) {
    return "Sending stopped by user after " + file;
}
inline std::string stoppedBefore(const std::string& file) {
    return "Sending stopped by user before " + file;
}

// Why a file is not sent: the message box's text, which names the file.
inline std::string unableToRead(const std::string& file, const std::string& reason) {
    return "Unable to read " + file + ": " + reason;
}
inline std::string unableToSend(const std::string& file, const std::string& problem) {
    return "Unable to send " + file + ": " + problem;
}
inline std::string outputRefused(const std::string& file, std::size_t message,
                                 std::size_t messages) {
    std::string text = "The MIDI output refused message " + std::to_string(message) + " of " +
                       std::to_string(messages) + " of " + file + "; sending has ended";
    if (message > 1) {
        text += " (the device has received only part of that file)";
    }
    return text;
}
inline std::string outputStuck(const std::string& file, unsigned seconds) {
    return "The MIDI output did not finish sending " + file + " within " + std::to_string(seconds) +
           " s; sending has ended";
}
inline std::string fileTooLarge(std::size_t limit) {
    return "it is longer than " + std::to_string(limit) + " bytes, more than a program file holds";
}
inline constexpr char kNotSentStopped[] = "not sent: stopped by user";
inline constexpr char kNotSentDeclined[] = "not sent: not confirmed";
inline constexpr char kNotSentNoOutput[] = "not sent: no MIDI output";
inline constexpr char kNotSentNoInput[] = "not sent: no MIDI input to read it back";
inline constexpr char kNotSentAfterFailure[] = "not sent: sending had ended";
inline constexpr char kOutOfMemory[] = "Out of memory.";

// What is wrong with a file that is not one or more whole System Exclusive
// messages. Offsets count bytes from the start of the file.
inline constexpr char kEmptyFile[] = "the file is empty";
inline std::string noF0AtStart(unsigned byte) {
    return "it does not begin with F0, the start of a System Exclusive message (byte 0 is " +
           hexByte(byte) + ")";
}
inline std::string outsideMessage(std::size_t offset, unsigned byte) {
    return "byte " + std::to_string(offset) + " is " + hexByte(byte) +
           ", outside any message (after an F7 only F0 may follow)";
}
inline std::string newMessageInside(std::size_t start, std::size_t offset) {
    return "the message at byte " + std::to_string(start) + " has no F7 before the F0 at byte " +
           std::to_string(offset);
}
inline std::string statusByteInside(std::size_t start, std::size_t offset, unsigned byte) {
    return "byte " + std::to_string(offset) + " is " + hexByte(byte) +
           ", a status byte inside the message at byte " + std::to_string(start);
}
inline std::string messageTooLong(std::size_t start, std::size_t longest) {
    return "the message at byte " + std::to_string(start) + " is longer than " +
           std::to_string(longest) + " bytes";
}
inline std::string noF7AtEnd(std::size_t start) {
    return "the file ends inside the message at byte " + std::to_string(start) + ", with no F7";
}

// What is wrong with whole messages that are not a program file.
// `marker`: what marks the device's dumps at that byte ("0x42"); `start`:
// what the device's messages begin with ("F0 00 00 10").
inline std::string notADump(std::size_t offset, unsigned byte, const std::string& marker) {
    return "not a program file: its first message is not a program dump (byte " +
           std::to_string(offset) + " is " + hexByte(byte) + ", not " + marker + ")";
}
inline std::string notTheDevices(std::size_t offset, unsigned byte, const std::string& start) {
    return "not a program file: its first message is not the device's (byte " +
           std::to_string(offset) + " is " + hexByte(byte) + "; the device's messages begin " +
           start + ")";
}
inline std::string dumpTooShort(std::size_t bytes) {
    return "not a program file: its program dump has only " + std::to_string(bytes) + " bytes";
}
inline constexpr char kPacketMissing[] =
    "not a program file: its program dump calls for a user-algorithm packet, and none follows";
inline std::string packetIsADump(std::size_t start) {
    return "not a program file: the message at byte " + std::to_string(start) +
           " is another program dump, not the user-algorithm packet its program dump calls for";
}
inline std::string packetNotTheDevices(std::size_t start, std::size_t offset, unsigned byte,
                                       const std::string& messageStart) {
    return "not a program file: the message at byte " + std::to_string(start) +
           " is not the device's user-algorithm packet (byte " + std::to_string(offset) + " is " +
           hexByte(byte) + "; the device's messages begin " + messageStart + ")";
}
inline std::string extraMessages(std::size_t extra, bool packetExpected) {
    return "not a program file: " + std::to_string(extra) +
           (extra == 1 ? " message follows" : " messages follow") +
           (packetExpected ? " its user-algorithm packet"
                           : " its program dump, which calls for no "
                             "user-algorithm packet");
}

// What is wrong with a bank: a file of several programs' messages back to
// back. `message` counts the file's messages from 1; offsets are the file's.
inline std::string inBank(const std::string& file, std::size_t message,
                          const std::string& problem) {
    return "message " + std::to_string(message) + " of " + file + ": " + problem;
}
inline std::string bankNotADump(std::size_t offset, unsigned byte, const std::string& marker) {
    return "it is not a program dump (byte " + std::to_string(offset) + " is " + hexByte(byte) +
           ", not " + marker + ")";
}
inline std::string bankDumpTooShort(std::size_t bytes) {
    return "its program dump has only " + std::to_string(bytes) + " bytes";
}
inline constexpr char kBankPacketMissing[] =
    "its program dump calls for a user-algorithm packet, and none follows";
inline constexpr char kBankPacketIsADump[] =
    "its program dump calls for a user-algorithm packet, and the next message is another "
    "program dump";
inline std::string bankPacketNotTheDevices(std::size_t offset, unsigned byte,
                                           const std::string& messageStart) {
    return "its program dump calls for a user-algorithm packet, and the next message is not the "
           "device's (byte " +
           std::to_string(offset) + " is " + hexByte(byte) + "; the device's messages begin " +
           messageStart + ")";
}
inline std::string programTwice(unsigned program, std::size_t firstMessage) {
    return "program #" + std::to_string(program) + " is in the bank twice (message " +
           std::to_string(firstMessage) + " holds it too)";
}
inline std::string bankPastLast(std::size_t programs, unsigned first, unsigned last) {
    return "its " + std::to_string(programs) + " programs from slot " + std::to_string(first) +
           " on would run past program " + std::to_string(last);
}
inline std::string noProgramInBank(std::size_t otherMakers) {
    return "it holds no program dump, only " + std::to_string(otherMakers) +
           (otherMakers == 1 ? " message of another maker" : " messages of other makers");
}
// Other makers' messages in a bank are left out and counted.
inline std::string otherMakersSkipped(const std::string& file, std::size_t messages) {
    return "Skipped " + std::to_string(messages) +
           (messages == 1 ? " message of another maker in " : " messages of other makers in ") +
           file + "; not sent";
}
// The name a bank's program goes by in the send's texts.
inline std::string bankProgram(const std::string& file, std::size_t program, std::size_t programs) {
    return file + " (program " + std::to_string(program) + " of " + std::to_string(programs) + ")";
}

// `address`: the dump's bytes that name its program, where they stand
// ("bank byte 7 is 0x02, number byte 8 is 0x05").
inline std::string noSuchSlot(device::ProgramRange programs, const std::string& address) {
    return "its program dump names no program from " + std::to_string(programs.first) + " to " +
           std::to_string(programs.last) + " (" + address + ")";
}

// The confirmation a front end may ask for before anything is sent:
// "This replaces 3 programs on the device: 12 Grand Hall, 13 Plate  Shimmer,
// 101 Back\Slap". `entries` are "<slot> <name>" in the order of sending; a
// slot that several files go to counts once.
inline std::string replaces(std::size_t programs, const std::vector<std::string>& entries) {
    std::string text = "This replaces " + std::to_string(programs) +
                       (programs == 1 ? " program" : " programs") + " on the device: ";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i != 0) {
            text += ", ";
        }
        text += entries[i];
    }
    return text;
}

}  // namespace kelvara::restore::texts
