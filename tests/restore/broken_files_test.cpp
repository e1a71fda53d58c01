// Files that are not one or more whole System Exclusive messages, or whose
// messages are not a program file: each is refused with a message that names
// it and what is wrong, and nothing of it reaches the device, while the good
// file sent beside it goes out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/restore/send_fixture.h"

namespace kelvara::test {
namespace {

// Broken files are built from simulator messages or by hand, with small helpers that change,
// insert or drop one byte of a copy. A table pairs each file with the refusal text it must cause,
// and one parameterized test sends it ahead of a good file, then checks the outcome, the error
// box, the status lines and what the device got. Two further tests share the fixture, for bytes
// that are tolerated and for paths that cannot be read. Program numbers count from 1 here but from
// 0 in the simulator, hence the subtraction.
Bytes dumpOf(int number) {
    return sim::programDump(number - 1);
}
Bytes packetOf(int number) {
    return sim::algorithmPacket(number - 1);
}
// The index is not checked, so `at` must lie inside the message. The length stays the same, which
// keeps later offsets valid for a second change, as in the "program 256" case.
Bytes withByteAt(Bytes bytes, std::size_t at, std::uint8_t byte) {
    bytes[at] = byte;
    return bytes;
}
// Bytes from `at` onwards move up by one, so the original byte is kept and the file grows by one.
Bytes withByteInserted(Bytes bytes, std::size_t at, std::uint8_t byte) {
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), byte);
    return bytes;
}
// Needs at least one byte, since pop_back on an empty vector is undefined. For a whole message,
// the byte dropped is its closing F7.
Bytes withoutLast(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

// Program 1 has no user algorithm, program 2 has one.
const std::size_t kDump1 = dumpOf(1).size();
// In a joined file this is also the offset of the message after the dump, so index 100 of the
// packet is file offset kDump2 + 100.
const std::size_t kDump2 = dumpOf(2).size();

// `what` also becomes the test's name, so it must stay unique once its punctuation is replaced.
// `problem` is only the inner part of the refusal, which the test wraps with the file's path.
struct BrokenFile {
    std::string what;
    Bytes bytes;
    std::string problem;
};

// SendFixture already brings the ::testing::Test base, so only the parameter interface is added.
// The TEST_F tests on this class have no parameter and must not call GetParam().
class BrokenFiles : public SendFixture, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenFiles, AreRefusedWholeAndTheOthersAreSent) {
    useDevice("instant");
    const std::string broken = file("broken.gsp-2101", GetParam().bytes);
    // Program 3 calls for no packet, so its dump alone is a complete file.
    const Bytes goodBytes = dumpOf(3);
    const std::string good = file("good.gsp-2101", goodBytes);

    // The broken file goes first, which shows that a refusal does not stop the files after it.
    // Results are read by this order: index 0 is broken, index 1 is good.
    const SendOutcome outcome = send({broken, good});

    // "FILE" stands for the broken file's path.
    std::string problem = GetParam().problem;
    // The path is known only once the test runs, while the table is built earlier, so a text that
    // needs it carries this four-letter mark. Only the first mark is replaced, and texts without
    // one stay as they are.
    if (const auto at = problem.find("FILE"); at != std::string::npos) {
        problem.replace(at, 4, broken);
    }
    const std::string reason = sendTexts::unableToSend(broken, problem);
    // Fatal on a wrong count, because the checks below index both entries.
    ASSERT_EQ(outcome.files.size(), 2u);
    EXPECT_FALSE(outcome.files[0].sent);
    EXPECT_EQ(outcome.files[0].reason, reason);
    // Comparing the whole list also proves that the good file raised no box.
    EXPECT_EQ(frontEnd.boxes, std::vector<std::string>{"Error: " + reason});
    EXPECT_TRUE(outcome.files[1].sent);
    EXPECT_EQ(outcome.ending, SendOutcome::Ending::Completed);
    // The device received the good file and nothing else.
    EXPECT_EQ(received(), goodBytes.size());
    EXPECT_EQ(sim->deviceNotes(),
              std::vector<std::string>{"stored program 3: dump of " +
                                       std::to_string(goodBytes.size()) + " bytes"});
    // Being the first status, this shows that no sending was announced for the broken file.
    EXPECT_EQ(frontEnd.statuses.front(), sendTexts::sending(good, 3));
}

// Offsets in the expected texts count from the start of the file, not of the message: a bad byte
// in the packet is reported at kDump2 + 100, with kDump2 as its message's start. Slot numbers join
// two seven-bit bytes and count from 0: bank 0x01 and number 0x48 give 128 + 72 = 200, which is
// program 201, the first past the range of 200. Number 0x7F gives 255, program 256.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFiles,
    ::testing::Values(
        BrokenFile{"empty", {}, sendTexts::kEmptyFile},
        BrokenFile{"text", {'h', 'e', 'l', 'l', 'o', '\n'}, sendTexts::noF0AtStart('h')},
        BrokenFile{"dump without its F7", withoutLast(dumpOf(1)), sendTexts::noF7AtEnd(0)},
        BrokenFile{"packet without its F7", withoutLast(joined({dumpOf(2), packetOf(2)})),
                   sendTexts::noF7AtEnd(kDump2)},
        BrokenFile{"status byte in the dump", withByteAt(dumpOf(1), 40, 0xE9),
                   sendTexts::statusByteInside(0, 40, 0xE9)},
        BrokenFile{"real-time byte in the dump", withByteInserted(dumpOf(1), 20, 0xF8),
                   sendTexts::statusByteInside(0, 20, 0xF8)},
        BrokenFile{"status byte in the packet",
                   withByteAt(joined({dumpOf(2), packetOf(2)}), kDump2 + 100, 0x90),
                   sendTexts::statusByteInside(kDump2, kDump2 + 100, 0x90)},
        BrokenFile{"F0 before the dump's F7", joined({withoutLast(dumpOf(1)), dumpOf(1)}),
                   sendTexts::newMessageInside(0, kDump1 - 1)},
        BrokenFile{"message of 65,536 bytes",
                   [] {
                       // One byte over the limit of 65,535, with valid framing and data bytes, so
                       // that length is the only thing wrong.
                       Bytes bytes(65536, 0x01);
                       bytes.front() = 0xF0;
                       bytes.back() = 0xF7;
                       return bytes;
                   }(),
                   sendTexts::messageTooLong(0, 65535)},
        BrokenFile{"a byte between dump and packet", joined({dumpOf(2), Bytes{0x00}, packetOf(2)}),
                   sendTexts::outsideMessage(kDump2, 0x00)},
        BrokenFile{"a line end after the dump", joined({dumpOf(1), Bytes{0x0A}}),
                   sendTexts::outsideMessage(kDump1, 0x0A)},
        BrokenFile{"an acknowledgement first", joined({sim::acknowledgement(0), dumpOf(1)}),
                   sendTexts::notADump(6, 0x7F, "0x42")},
        BrokenFile{"a dump request", sim::dumpRequest(1), sendTexts::notADump(6, 0x01, "0x42")},
        BrokenFile{"another maker's message", sim::unrelatedMessage(0),
                   sendTexts::notTheDevices(1, 0x7D, "F0 00 00 10")},
        BrokenFile{"a dump too short",
                   {0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, 0x42, 0x00, 0x00, 0x00, 0x40, 0xF7},
                   sendTexts::dumpTooShort(12)},
        BrokenFile{"a dump of 10 bytes, as once saved",
                   {0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, 0x42, 0x00, 0x00, 0xF7},
                   sendTexts::dumpTooShort(10)},
        // Two dumps are a bank's.
        BrokenFile{"another program's dump as the packet", joined({dumpOf(2), dumpOf(3)}),
                   "message 1 of FILE: " + std::string(sendTexts::kBankPacketIsADump)},
        BrokenFile{"a GM reset as the packet",
                   joined({dumpOf(2), Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}),
                   sendTexts::packetNotTheDevices(kDump2, kDump2 + 1, 0x7E, "F0 00 00 10")},
        BrokenFile{"an empty message as the packet", joined({dumpOf(2), Bytes{0xF0, 0xF7}}),
                   sendTexts::packetNotTheDevices(kDump2, kDump2 + 1, 0xF7, "F0 00 00 10")},
        BrokenFile{"another maker's packet", joined({dumpOf(2), withByteAt(packetOf(2), 3, 0x11)}),
                   sendTexts::packetNotTheDevices(kDump2, kDump2 + 3, 0x11, "F0 00 00 10")},
        BrokenFile{"bank byte 0x05", withByteAt(dumpOf(1), 7, 0x05),
                   sendTexts::noSuchSlot({1, 200}, "bank byte 7 is 0x05, number byte 8 is 0x00")},
        BrokenFile{"program 256", withByteAt(withByteAt(dumpOf(1), 7, 0x01), 8, 0x7F),
                   sendTexts::noSuchSlot({1, 200}, "bank byte 7 is 0x01, number byte 8 is 0x7F")},
        BrokenFile{"program 201", withByteAt(withByteAt(dumpOf(1), 7, 0x01), 8, 0x48),
                   sendTexts::noSuchSlot({1, 200}, "bank byte 7 is 0x01, number byte 8 is 0x48")},
        BrokenFile{"a dump without the packet it calls for", dumpOf(2), sendTexts::kPacketMissing},
        BrokenFile{"a message after a dump that calls for no packet",
                   joined({dumpOf(1), packetOf(2)}), sendTexts::extraMessages(1, false)},
        BrokenFile{"two messages after the packet",
                   joined({dumpOf(2), packetOf(2), packetOf(2), packetOf(2)}),
                   sendTexts::extraMessages(2, true)}),
    [](const auto& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores here, so "message of 65,536
        // bytes" becomes "message_of_65_536_bytes". The cast matters because isalnum is undefined
        // for negative char values.
        for (char c : info.param.what)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A unit set to another device or model number sends other bytes at 4 and
// 5; its files go back as they are. A dump that names no slot of the
// device goes to the one given.
TEST_F(BrokenFiles, OnlyTheMakersIdCountsAndAGivenSlotStandsForAMissingOne) {
    useDevice("instant");
    const std::string otherUnit = file("unit 5.gsp-2101", withByteAt(dumpOf(1), 4, 0x05));
    // The same bank byte is refused in the table, where no slot is given.
    const std::string noSlot = file("bank 5.gsp-2101", withByteAt(dumpOf(3), 7, 0x05));

    EXPECT_TRUE(send({otherUnit}).allSent()) << frontEnd.boxes.front();
    const SendOutcome outcome = send({noSlot}, 42);

    EXPECT_TRUE(outcome.allSent());
    EXPECT_EQ(outcome.files[0].program, 42u);
    EXPECT_EQ(frontEnd.boxes, std::vector<std::string>{});
}

TEST_F(BrokenFiles, UnreadableFilesAreRefusedWithTheSystemsReason) {
    useDevice("instant");
    const std::string missing = scratch.file("missing.gsp-2101");
    // A FIFO that no one writes would block an open for good.
    const std::string fifo = scratch.file("fifo.gsp-2101");
    // Fatal, since without the FIFO the run would report a missing file instead.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);

    const SendOutcome outcome =
        send({missing, scratch.path().string(), fifo, "/dev/null", "/dev/zero"});

    // The extra parentheses keep the macro from splitting the braced list at its commas. The boxes
    // must come in the order the paths were given.
    EXPECT_EQ(
        frontEnd.boxes,
        (std::vector<std::string>{
            "Error: " + sendTexts::unableToRead(missing, std::strerror(ENOENT)),
            "Error: " + sendTexts::unableToRead(scratch.path().string(), std::strerror(EISDIR)),
            "Error: " + sendTexts::unableToRead(fifo, "not a regular file"),
            "Error: " + sendTexts::unableToRead("/dev/null", "not a regular file"),
            "Error: " + sendTexts::unableToRead("/dev/zero", "not a regular file")}));
    // The table's runs end as Completed because a good file remains; here every path is refused.
    EXPECT_EQ(outcome.ending, SendOutcome::Ending::NothingToSend);
    EXPECT_EQ(outcome.sentCount(), 0u);
    EXPECT_EQ(received(), 0u);
    // Nothing to send: the output was never opened, nothing was asked.
    EXPECT_EQ(frontEnd.events, std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvara::test
