#include "device/gsp2101/dump_message.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/test_block.h"

namespace kelvara::device::gsp2101 {
namespace {

using test::TestBlock;

struct RequestCase {
    std::uint16_t program;
    unsigned char bank;
    unsigned char number;
};

TEST(DumpRequest, AddressesTheLowEightBitsOfTheZeroBasedIndex) {
    const RequestCase cases[] = {
        {1, 0x00, 0x00},   {128, 0x00, 0x7F}, {129, 0x01, 0x00}, {200, 0x01, 0x47},
        {256, 0x01, 0x7F}, {0, 0x01, 0x7F},   {257, 0x00, 0x00}, {65535, 0x01, 0x7E},
    };
    for (const auto& c : cases) {
        const std::array<unsigned char, 10> expected = {0xF0, 0x00, 0x00,   0x10,     0x00,
                                                        0x41, 0x01, c.bank, c.number, 0xF7};
        EXPECT_EQ(makeDumpRequest(c.program), expected) << "program " << c.program;
    }
}

// The device's dump of the program asked: F0, the maker's id, the dump
// marker, that program's bank and number bytes, and a whole message (F7
// last). Bytes 4 and 5, a device and model number a unit may be set to, are
// not compared.
TEST(ProgramDump, IsTheMakersDumpMarkerForTheProgramAsked) {
    TestBlock dump(TestBlock::dumpBytes(40, 0x01, 0x47));
    EXPECT_TRUE(isProgramDump(dump.bytes()));
    EXPECT_TRUE(isProgramDump(dump.bytes(), 200));
    EXPECT_FALSE(isProgramDump(dump.bytes(), 199));
    EXPECT_FALSE(isProgramDump(dump.bytes(), 72));  // the same number byte in the lower bank

    using Kind = MessageFault::Kind;
    struct Changed {
        std::size_t offset;
        unsigned char value;
        Kind fault;  // None: still a dump
    };
    // The last six: a byte above 0x7F between F0 and F7, where a note or
    // another message's start or end cut into the message, or it lost its
    // own end.
    const Changed cases[] = {
        {0, 0xF1, Kind::NoF0},        {1, 0x01, Kind::OtherMaker},  {2, 0x01, Kind::OtherMaker},
        {3, 0x11, Kind::OtherMaker},  {4, 0x01, Kind::None},        {4, 0x7F, Kind::None},
        {5, 0x40, Kind::None},        {5, 0x00, Kind::None},        {6, 0x41, Kind::NotADump},
        {6, 0x43, Kind::NotADump},    {39, 0x00, Kind::Cut},        {6, 0xC2, Kind::StatusByte},
        {9, 0x90, Kind::StatusByte},  {21, 0xF1, Kind::StatusByte}, {30, 0xF0, Kind::StatusByte},
        {37, 0xF7, Kind::StatusByte}, {38, 0xF8, Kind::StatusByte},
    };
    for (const auto& c : cases) {
        TestBlock block(TestBlock::dumpBytes(40, 0x01, 0x47));
        block.header().lpData[c.offset] = static_cast<char>(c.value);
        const MessageFault fault = programDumpFault(block.bytes());
        EXPECT_EQ(fault.kind, c.fault) << c.offset << ": " << int{c.value};
        if (c.fault != Kind::None) {
            EXPECT_EQ(fault.offset, c.offset);
        }
        EXPECT_EQ(isProgramDump(block.bytes(), 200), c.fault == Kind::None) << c.offset;
    }
    // Someone else's message that happens to hold 0x42 at offset 6.
    TestBlock foreign{0xF0, 0x7D, 0x01, 0x12, 0x6F, 0x40, 0x42,
                      0x00, 0x36, 0x00, 0x40, 0x00, 0x0D, 0xF7};
    EXPECT_FALSE(isProgramDump(foreign.bytes()));
}

TEST(ProgramDump, IsAWholeMessageOfThirteenBytesAtLeast) {
    // Cut before its end, as a message longer than the receive buffer is.
    TestBlock cut(TestBlock::dumpBytes(40));
    cut.recorded(39);
    EXPECT_FALSE(isProgramDump(cut.bytes()));
    EXPECT_FALSE(isProgramDump(cut.bytes(), 1));
    // Up to the name field, and one byte of it: the shortest dump.
    TestBlock shortest(TestBlock::dumpBytes(13));
    EXPECT_TRUE(isProgramDump(shortest.bytes(), 1));
    for (const std::size_t size : {12, 10, 9}) {
        std::vector<unsigned char> bytes = TestBlock::dumpBytes(13);
        bytes.resize(size - 1);
        bytes.push_back(0xF7);
        TestBlock tooShort(bytes);
        EXPECT_EQ(programDumpFault(tooShort.bytes()).kind, MessageFault::Kind::TooShort) << size;
        EXPECT_EQ(programDumpFault(tooShort.bytes()).offset, size);
    }
}

// What follows a dump that calls for it: a whole message of the same maker
// that is not a program dump itself.
TEST(AlgorithmPacket, IsTheMakersMessageAndNotADump) {
    TestBlock packet{0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, 0x43, 0x11, 0xF7};
    EXPECT_TRUE(isAlgorithmPacket(packet.bytes()));
    TestBlock otherModel{0xF0, 0x00, 0x00, 0x10, 0x7F, 0x7F, 0x43, 0x11, 0xF7};
    EXPECT_TRUE(isAlgorithmPacket(otherModel.bytes()));
    TestBlock shortest{0xF0, 0x00, 0x00, 0x10, 0xF7};
    EXPECT_TRUE(isAlgorithmPacket(shortest.bytes()));

    using Kind = MessageFault::Kind;
    TestBlock dump(TestBlock::dumpBytes(40, 0x00, 0x01));
    EXPECT_EQ(algorithmPacketFault(dump.bytes()).kind, Kind::IsADump);
    TestBlock gmReset{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_EQ(algorithmPacketFault(gmReset.bytes()).kind, Kind::OtherMaker);
    EXPECT_EQ(algorithmPacketFault(gmReset.bytes()).offset, 1u);
    TestBlock empty{0xF0, 0xF7};
    EXPECT_EQ(algorithmPacketFault(empty.bytes()).kind, Kind::OtherMaker);
    TestBlock otherMaker{0xF0, 0x00, 0x00, 0x11, 0x00, 0xF7};
    EXPECT_EQ(algorithmPacketFault(otherMaker.bytes()).offset, 3u);
    TestBlock tail{0x22, 0x33, 0xF7};  // the rest of a message cut at a buffer's end
    EXPECT_EQ(algorithmPacketFault(tail.bytes()).kind, Kind::NoF0);
    TestBlock cut{0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, 0x43, 0x11, 0xF7};
    cut.recorded(8);
    EXPECT_EQ(algorithmPacketFault(cut.bytes()).kind, Kind::Cut);
    TestBlock noteInside{0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, 0x90, 0x3C, 0x7F, 0x11, 0xF7};
    EXPECT_EQ(algorithmPacketFault(noteInside.bytes()).kind, Kind::StatusByte);
    EXPECT_EQ(algorithmPacketFault(noteInside.bytes()).offset, 6u);
    MIDIHDR none{};
    EXPECT_FALSE(isAlgorithmPacket(win_midi::receivedBytes(none)));
}

TEST(ProgramDump, NeverReadsPastTheRecordedBytes) {
    TestBlock block(TestBlock::dumpBytes(40, 0x01, 0x47, 0x00));
    block.recorded(6);  // the marker lies in the buffer, not in what was received
    EXPECT_FALSE(isProgramDump(block.bytes()));
    block.recorded(40);
    block.header().dwBufferLength = 39;  // the F7 lies beyond the buffer
    EXPECT_FALSE(isProgramDump(block.bytes()));
    block.header().dwBytesRecorded = 40;
    block.header().dwBufferLength = 6;  // nor past the buffer itself
    EXPECT_FALSE(isProgramDump(block.bytes()));

    MIDIHDR empty{};
    empty.dwBytesRecorded = 100;  // no data at all
    EXPECT_FALSE(isProgramDump(win_midi::receivedBytes(empty)));
    EXPECT_FALSE(needsAlgorithmPacket(win_midi::receivedBytes(empty)));
    EXPECT_EQ(dumpProgramNumber(win_midi::receivedBytes(empty)), 1);
}

TEST(ProgramDump, AlgorithmBytesBelow0x40AskForAPacket) {
    const std::pair<unsigned char, bool> cases[] = {
        {0x00, true}, {0x3F, true}, {0x40, false}, {0x7F, false}, {0x80, false}, {0xFF, false},
    };
    for (const auto& [algorithm, packet] : cases) {
        TestBlock dump(TestBlock::dumpBytes(40, 0, 0, algorithm));
        EXPECT_EQ(needsAlgorithmPacket(dump.bytes()), packet) << int{algorithm};
    }
    // A dump that ends before its algorithm byte asks for nothing more.
    TestBlock shortDump(TestBlock::dumpBytes(40, 0, 0, 0x00));
    shortDump.recorded(10);
    EXPECT_FALSE(needsAlgorithmPacket(shortDump.bytes()));
}

TEST(ProgramDump, NumberTestsTheBankForZeroAndTakesTheNumberWhole) {
    struct Case {
        unsigned char bank, number;
        std::uint16_t program;
    };
    const Case cases[] = {
        {0x00, 0x00, 1},   {0x00, 0x7F, 128}, {0x01, 0x00, 129}, {0x01, 0x47, 200},
        {0x05, 0x00, 129}, {0x00, 0x90, 145}, {0xFF, 0xFF, 384},
    };
    for (const auto& c : cases) {
        TestBlock dump(TestBlock::dumpBytes(40, c.bank, c.number));
        EXPECT_EQ(dumpProgramNumber(dump.bytes()), c.program)
            << int{c.bank} << "/" << int{c.number};
    }
    // Missing bytes read as 0x00.
    TestBlock shortDump(TestBlock::dumpBytes(40, 0x01, 0x47));
    EXPECT_EQ(dumpProgramNumber(shortDump.recorded(8).bytes()), 129);
    EXPECT_EQ(dumpProgramNumber(shortDump.recorded(7).bytes()), 1);
}

TEST(ProgramDump, NumberUndoesTheRequestForPrograms1To256) {
    for (unsigned program = 1; program <= 256; ++program) {
        const auto request = makeDumpRequest(static_cast<std::uint16_t>(program));
        TestBlock dump(TestBlock::dumpBytes(40, request[7], request[8]));
        ASSERT_EQ(dumpProgramNumber(dump.bytes()), program);
    }
}

}  // namespace
}  // namespace kelvara::device::gsp2101
