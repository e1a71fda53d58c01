#include "win_midi/win_midi_in.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "tests/win_midi/port_fixture.h"
#include "win_midi/block_memory.h"

namespace kelvara::midi::testing {
namespace {

constexpr std::uint32_t kBufferSize = 65536;

class WinMIDIInTest : public PortFixture {};

TEST_F(WinMIDIInTest, OpensDeviceZeroWithThreeBuffersBeforeStarting) {
    WinMIDIIn in;
    const auto calls = service->calls();
    EXPECT_EQ(service->callNames(),
              (Names{"midiInOpen", "midiInPrepareHeader", "midiInAddBuffer", "midiInPrepareHeader",
                     "midiInAddBuffer", "midiInPrepareHeader", "midiInAddBuffer", "midiInStart"}));
    EXPECT_EQ(calls[0].deviceId, 0u);
    EXPECT_EQ(calls[0].flags, CALLBACK_FUNCTION);
    EXPECT_EQ(calls[0].instance, reinterpret_cast<DWORD_PTR>(&in));
    for (const midihdr_tag* header : service->heldHeaders()) {
        EXPECT_NE(header->lpData, nullptr);
        EXPECT_EQ(header->dwBufferLength, kBufferSize);
    }
    EXPECT_EQ(service->heldBuffers(), 3u);

    service->clearCalls();
    EXPECT_EQ(in.initMIDIIn(), MIDI_OK);  // already open: nothing reopened
    EXPECT_TRUE(service->calls().empty());
}

TEST_F(WinMIDIInTest, ClosedPortMakesNoCallsAndWaitsOutItsTimeOut) {
    WinMIDIIn in(0);
    EXPECT_EQ(in.deinitMIDIIn(), MIDI_ERROR);
    EXPECT_EQ(in.getHeaderPacket(1000), nullptr);
    EXPECT_EQ(since(0), 1000u);
    EXPECT_TRUE(service->calls().empty());
}

TEST_F(WinMIDIInTest, RefusedOpenLeavesPortClosedAndALaterOpenRetries) {
    service->refuse("midiInOpen", MMSYSERR_ALLOCATED, ScriptedService::Times::Once);
    WinMIDIIn in;
    EXPECT_EQ(service->callNames(), Names{"midiInOpen"});  // nothing allocated
    EXPECT_EQ(in.deinitMIDIIn(), MIDI_ERROR);
    EXPECT_EQ(service->calls().size(), 1u);

    EXPECT_EQ(in.initMIDIIn(), MIDI_OK);
    EXPECT_EQ(service->heldBuffers(), 3u);
}

TEST_F(WinMIDIInTest, FailuresWhileOpeningAreNotReported) {
    struct Case {
        const char* refused;
        std::size_t held;
    };
    for (const Case c :
         {Case{"midiInPrepareHeader", 0}, Case{"midiInAddBuffer", 0}, Case{"midiInStart", 3}}) {
        SCOPED_TRACE(c.refused);
        service->refuse(c.refused, MMSYSERR_NOMEM);
        {
            WinMIDIIn in;
            EXPECT_EQ(in.initMIDIIn(), MIDI_OK);
            EXPECT_EQ(count("midiInStart"), 1u);
            EXPECT_EQ(service->heldBuffers(), c.held);
            // A refused buffer is unprepared and released, not kept.
            EXPECT_EQ(service->preparedHeaders(), c.held);
            EXPECT_EQ(in.getHeaderPacket(1000), nullptr);
        }
        service->allow(c.refused);
        service->clearCalls();
    }
}

TEST_F(WinMIDIInTest, HandsOutBlocksOldestFirstAtOnceReplacingEach) {
    WinMIDIIn in;
    const std::vector<Bytes> messages = {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0x02, 0xF7}, {}};
    for (const Bytes& message : messages) {
        ASSERT_TRUE(service->handBack(message));
    }
    // Three messages with nobody taking: the service holds no buffer.
    EXPECT_EQ(service->heldBuffers(), 0u);
    EXPECT_FALSE(service->handBack({0xF0, 0xF7}));

    const std::uint32_t start = clock->now();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        midihdr_tag* block = in.getHeaderPacket(5000);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(bytesOf(block), messages[i]);
        EXPECT_EQ(service->heldBuffers(), i + 1);  // one fresh buffer per block taken
        in.freeHeaderPacket(block);
    }
    EXPECT_EQ(since(start), 0u);
}

TEST_F(WinMIDIInTest, TimeOutZeroReturnsNullAtOnceEvenWithBlocksQueued) {
    WinMIDIIn in;
    ASSERT_TRUE(service->handBack({0xF0, 0x7E, 0xF7}));
    service->clearCalls();

    EXPECT_EQ(in.getHeaderPacket(0), nullptr);
    EXPECT_EQ(in.getSysExPacket(0), nullptr);
    EXPECT_TRUE(service->calls().empty());
    EXPECT_EQ(since(0), 0u);

    midihdr_tag* block = in.getHeaderPacket(1);  // still at the head
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(bytesOf(block), (Bytes{0xF0, 0x7E, 0xF7}));
    in.freeHeaderPacket(block);
}

TEST_F(WinMIDIInTest, AWaitThatFindsNothingLastsExactlyItsTimeOut) {
    struct Case {
        std::uint32_t startTick;
        std::uint32_t timeoutMs;
        std::uint32_t elapsedMs;
    };
    // Passes of 200 ms, the last one cut to the time left.
    for (const Case c : {Case{0, 1000, 1000}, Case{0, 5000, 5000}, Case{0, 900, 900}, Case{0, 1, 1},
                         Case{0xFFFFFFFFu - 500, 1000, 1000}, Case{0xFFFFFFFFu, 5000, 5000}}) {
        SCOPED_TRACE(::testing::Message() << c.startTick << " + " << c.timeoutMs);
        useClock(c.startTick);
        WinMIDIIn in;
        EXPECT_EQ(in.getSysExPacket(c.timeoutMs), nullptr);
        EXPECT_EQ(since(c.startTick), c.elapsedMs);
    }
}

TEST_F(WinMIDIInTest, ABlockQueuedDuringAWaitIsNoticedAtOnce) {
    useClock(0xFFFFFFFFu - 100);  // and across the wrap
    WinMIDIIn in;
    const std::uint32_t start = clock->now();
    clock->schedule(350, [&] { service->handBack({0xF0, 0x10, 0xF7}); });
    midihdr_tag* block = in.getHeaderPacket(5000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(bytesOf(block), (Bytes{0xF0, 0x10, 0xF7}));
    EXPECT_EQ(since(start), 350u);
    in.freeHeaderPacket(block);
}

TEST_F(WinMIDIInTest, ABlockQueuedAfterTheTimeOutStaysForTheNextCall) {
    WinMIDIIn in;
    // The wait of 900 is over when the block arrives at 950.
    clock->schedule(950, [&] { service->handBack({0xF0, 0x20, 0xF7}); });
    EXPECT_EQ(in.getHeaderPacket(900), nullptr);
    EXPECT_EQ(since(0), 900u);

    midihdr_tag* block = in.getHeaderPacket(5000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(bytesOf(block), (Bytes{0xF0, 0x20, 0xF7}));
    EXPECT_EQ(since(0), 950u);
    in.freeHeaderPacket(block);
}

TEST_F(WinMIDIInTest, AFreshBufferThatFailsStillHandsOutTheHead) {
    WinMIDIIn in;
    ASSERT_TRUE(service->handBack({0xF0, 0x30, 0xF7}));
    service->refuse("midiInAddBuffer", MMSYSERR_NOMEM, ScriptedService::Times::Once);
    service->clearCalls();

    midihdr_tag* block = in.getHeaderPacket(1000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(bytesOf(block), (Bytes{0xF0, 0x30, 0xF7}));
    EXPECT_EQ(service->callNames(),
              (Names{"midiInPrepareHeader", "midiInAddBuffer", "midiInUnprepareHeader"}));
    EXPECT_EQ(service->heldBuffers(), 2u);  // one buffer short from now on
    in.freeHeaderPacket(block);
}

TEST_F(WinMIDIInTest, GetSysExPacketHandsOutTheDataBufferAlone) {
    WinMIDIIn in;
    ASSERT_TRUE(service->handBack({0xF0, 0x42, 0x00, 0xF7}));
    char* data = in.getSysExPacket(1000);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{0xF0, 0x42, 0x00, 0xF7}));
    in.freeSysExPacket(data);  // the header went already: the sanitizer sees both
    in.freeSysExPacket(nullptr);
}

TEST_F(WinMIDIInTest, NotificationsOtherThanLongDataAreIgnored) {
    WinMIDIIn in;
    const HMIDIIN handle = reinterpret_cast<HMIDIIN>(service->calls()[0].handle);
    for (const UINT code : {MIM_OPEN, MIM_CLOSE, MIM_DATA, MIM_ERROR, MOM_DONE}) {
        SCOPED_TRACE(code);
        midihdr_tag* header = service->heldHeaders().front();
        service->clearCalls();
        ASSERT_TRUE(service->handBack(header, {0xF0, 0x01, 0xF7}, code));
        // Neither unprepared and queued, nor released, nor replaced.
        EXPECT_TRUE(service->calls().empty());
        EXPECT_EQ(in.getHeaderPacket(200), nullptr);
        // The test gives the buffer back to the service in the port's stead.
        ASSERT_EQ(midiInAddBuffer(handle, header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }
}

// A driver that lost input says so: MIM_ERROR at the loss, and MIM_LONGERROR
// for the buffer of the message that lost bytes. Both are counted; the
// damaged buffer is never handed out, and goes back to the service at the
// next wait, so that it keeps its three buffers.
TEST_F(WinMIDIInTest, LossesAreCountedAndADamagedBufferIsLentAgainNeverHandedOut) {
    WinMIDIIn in;
    EXPECT_EQ(in.lossCount(), 0u);
    ASSERT_TRUE(service->notifyInput(MIM_ERROR));
    EXPECT_EQ(in.lossCount(), 1u);

    midihdr_tag* damaged = service->heldHeaders().front();
    ASSERT_TRUE(service->handBack(damaged, {0xF0, 0x01, 0x02, 0xF7}, MIM_LONGERROR));
    ASSERT_TRUE(service->handBack({0xF0, 0x03, 0xF7}));
    EXPECT_EQ(in.lossCount(), 2u);
    service->clearCalls();

    midihdr_tag* whole = in.getHeaderPacket(1000);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(bytesOf(whole), (Bytes{0xF0, 0x03, 0xF7}));
    // The damaged buffer went back as it was (still prepared), before the
    // fresh one that replaces the block handed out.
    const Names names = service->callNames();
    ASSERT_GE(names.size(), 1u);
    EXPECT_EQ(names[0], "midiInAddBuffer");
    EXPECT_EQ(service->calls()[0].header, damaged);
    EXPECT_EQ(service->heldBuffers(), 3u);
    EXPECT_EQ(in.getHeaderPacket(200), nullptr) << "a damaged block is never handed out";
    in.freeHeaderPacket(whole);

    // Opened again, the count starts over.
    EXPECT_EQ(in.deinitMIDIIn(), MIDI_OK);
    EXPECT_EQ(in.initMIDIIn(), MIDI_OK);
    EXPECT_EQ(in.lossCount(), 0u);
}

TEST_F(WinMIDIInTest, ADamagedBufferSetAsideIsReleasedAtTheClose) {
    const std::int64_t before = win_midi::liveBlockBuffers();
    {
        WinMIDIIn in;
        ASSERT_TRUE(service->handBack({0xF0, 0x01}, MIM_LONGERROR));
        EXPECT_EQ(service->heldBuffers(), 2u);
        EXPECT_EQ(in.deinitMIDIIn(), MIDI_OK);
        EXPECT_EQ(service->preparedHeaders(), 0u);
        EXPECT_EQ(service->openDevices(), 0u);
    }
    EXPECT_EQ(win_midi::liveBlockBuffers(), before);
}

TEST_F(WinMIDIInTest, ClosingReleasesQueuedBlocksAndHeldBuffers) {
    for (const bool byDestructor : {false, true}) {
        SCOPED_TRACE(byDestructor ? "destructor" : "deinitMIDIIn");
        std::optional<WinMIDIIn> in(std::in_place);
        ASSERT_TRUE(service->handBack({0xF0, 0x01, 0xF7}));
        ASSERT_TRUE(service->handBack({0xF0, 0x02, 0xF7}));
        midihdr_tag* taken = in->getHeaderPacket(1000);
        ASSERT_NE(taken, nullptr);
        service->clearCalls();

        if (byDestructor) {
            in.reset();
        } else {
            EXPECT_EQ(in->deinitMIDIIn(), MIDI_OK);
        }
        // The reset hands back the two buffers still held, from the service's
        // thread, before the close.
        EXPECT_EQ(service->callNames(), (Names{"midiInStop", "midiInReset", "midiInUnprepareHeader",
                                               "midiInUnprepareHeader", "midiInClose"}));
        EXPECT_TRUE(service->calls()[2].fromNotificationThread);
        EXPECT_EQ(service->calls()[4].result, MMSYSERR_NOERROR);
        EXPECT_EQ(service->preparedHeaders(), 0u);
        EXPECT_EQ(service->openDevices(), 0u);

        // A block taken before the close is still the taker's to release.
        EXPECT_EQ(bytesOf(taken), (Bytes{0xF0, 0x01, 0xF7}));
        if (in) {
            in->freeHeaderPacket(taken);
            // Opened again: three new buffers and an empty queue.
            EXPECT_EQ(in->deinitMIDIIn(), MIDI_ERROR);
            EXPECT_EQ(in->initMIDIIn(), MIDI_OK);
            EXPECT_EQ(service->heldBuffers(), 3u);
            EXPECT_EQ(in->getHeaderPacket(1000), nullptr);
        } else {
            WinMIDIIn(0).freeHeaderPacket(taken);
        }
    }
}

TEST_F(WinMIDIInTest, CloseWhileTheServiceFailsStillDrainsTheQueue) {
    WinMIDIIn in;
    ASSERT_TRUE(service->handBack({0xF0, 0x01, 0xF7}));
    service->refuse("midiInStop");
    service->refuse("midiInClose");
    EXPECT_EQ(in.deinitMIDIIn(), MIDI_OK);
    EXPECT_EQ(in.deinitMIDIIn(), MIDI_ERROR);  // Closed all the same
    EXPECT_EQ(service->heldBuffers(), 0u);
    EXPECT_EQ(in.getHeaderPacket(200), nullptr);
}

// Real threads and the real clock: the service hands blocks back while the
// port waits, as a driver does.
TEST(WinMIDIInThreads, BlocksFromTheServiceThreadArriveInOrder) {
    auto service = std::make_shared<ScriptedService>();
    installService(service);
    {
        WinMIDIIn in;
        constexpr int kMessages = 200;
        std::atomic<bool> giveUp{false};
        std::thread device([&] {
            for (int i = 0; i < kMessages && !giveUp; ++i) {
                const Bytes message{0xF0, static_cast<std::uint8_t>(i % 128),
                                    static_cast<std::uint8_t>(i / 128), 0xF7};
                while (!service->handBack(message) && !giveUp) {
                    std::this_thread::yield();  // every buffer is queued: wait for a taker
                }
            }
        });
        for (int i = 0; i < kMessages; ++i) {
            char* data = in.getSysExPacket(60'000);
            if (data == nullptr) {
                ADD_FAILURE() << "message " << i << " did not arrive";
                break;
            }
            EXPECT_EQ(data[1] + 128 * data[2], i);
            in.freeSysExPacket(data);
        }
        giveUp = true;
        device.join();
    }
    EXPECT_EQ(service->preparedHeaders(), 0u);
    installService(nullptr);
}

}  // namespace
}  // namespace kelvara::midi::testing
