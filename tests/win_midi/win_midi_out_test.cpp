/*
 * Drives a WinMIDIOut against the scripted service and clock of PortFixture, and judges it by the
 * calls the service recorded, the headers still prepared and the milliseconds gone by on that
 * clock. Tests about messages in flight call holdDone(true) before sending, so that a block stays
 * out until releaseDone lets its notification through. Where a wait is to end before its limit,
 * that release is scheduled beforehand, to run while the port waits.
 */
#include "win_midi/win_midi_out.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/win_midi/port_fixture.h"

namespace kelvara::midi::testing {
namespace {

class WinMIDIOutTest : public PortFixture {};

const std::vector<unsigned char> kRequest = {0xF0, 0x00, 0x00, 0x10, 0x7F,
                                             0x42, 0x00, 0x05, 0x00, 0xF7};

// The length is passed as 16 bits, so a message may have at most 65535 bytes; 65536 would be cut
// to 0.
MIDIStatus send(WinMIDIOut& out, const std::vector<unsigned char>& bytes) {
    return out.sendRaw(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
}

TEST_F(WinMIDIOutTest, OpensTheMapperOnceAndClosesOnce) {
    WinMIDIOut out;
    const auto calls = service->calls();
    ASSERT_EQ(service->callNames(), Names{"midiOutOpen"});
    EXPECT_EQ(calls[0].deviceId, MIDI_MAPPER);
    EXPECT_EQ(calls[0].flags, CALLBACK_FUNCTION);
    // The service gives this value back to the callback, which is how a notification can reach its
    // port.
    EXPECT_EQ(calls[0].instance, reinterpret_cast<DWORD_PTR>(&out));

    EXPECT_EQ(out.initMIDIOut(), MIDI_OK);
    EXPECT_EQ(service->calls().size(), 1u);
    EXPECT_EQ(out.deinitMIDIOut(), MIDI_OK);
    EXPECT_EQ(out.deinitMIDIOut(), MIDI_ERROR);
    EXPECT_EQ(service->callNames(), (Names{"midiOutOpen", "midiOutClose"}));

    EXPECT_EQ(out.initMIDIOut(), MIDI_OK);  // a closed port opens again
    EXPECT_EQ(count("midiOutOpen"), 2u);
}

TEST_F(WinMIDIOutTest, RefusedOpenOrCloseLeavesThePortClosed) {
    // Only the first open is refused, so the two later ones go through; together they make the
    // three counted at the end.
    service->refuse("midiOutOpen", MMSYSERR_ALLOCATED, ScriptedService::Times::Once);
    WinMIDIOut out;
    EXPECT_EQ(out.deinitMIDIOut(), MIDI_ERROR);
    EXPECT_EQ(service->callNames(), Names{"midiOutOpen"});

    EXPECT_EQ(out.initMIDIOut(), MIDI_OK);
    service->refuse("midiOutClose", MMSYSERR_ERROR, ScriptedService::Times::Once);
    EXPECT_EQ(out.deinitMIDIOut(), MIDI_ERROR);
    EXPECT_EQ(out.deinitMIDIOut(), MIDI_ERROR);  // Closed: no second close
    EXPECT_EQ(count("midiOutClose"), 1u);
    EXPECT_EQ(out.initMIDIOut(), MIDI_OK);  // the mapper is opened anew
    EXPECT_EQ(count("midiOutOpen"), 3u);
}

TEST_F(WinMIDIOutTest, SendReturnsAtOnceWithACopyReleasedWhenItHasGoneOut) {
    service->holdDone(true);
    WinMIDIOut out;
    // The longest message a 16-bit length can express.
    std::vector<unsigned char> message(65535);
    for (std::size_t i = 0; i < message.size(); ++i) {
        // The values repeat only after 256 bytes (byte 37 is 259, cut to 3), so a block shifted by
        // a few bytes would not match.
        message[i] = static_cast<unsigned char>(i * 7);
    }
    const std::vector<unsigned char> original = message;

    ASSERT_EQ(send(out, message), MIDI_OK);
    std::fill(message.begin(), message.end(), 0);  // the caller's bytes are its own again
    EXPECT_EQ(service->messagesInFlight(), 1u);
    EXPECT_EQ(count("midiOutUnprepareHeader"), 0u);

    service->releaseDone();
    const auto sent = service->sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Bytes(original.begin(), original.end()));
    // The calls are open, prepare, long message and unprepare, so the last one and the one before
    // it must name the same header.
    const auto calls = service->calls();
    EXPECT_EQ(calls.back().name, "midiOutUnprepareHeader");
    EXPECT_EQ(calls.back().header, calls[calls.size() - 2].header);  // the block sent
    // The block is released inside the notification itself, not at a later send or close.
    EXPECT_TRUE(calls.back().fromNotificationThread);
    EXPECT_EQ(service->preparedHeaders(), 0u);
}

TEST_F(WinMIDIOutTest, AMessageNotAcceptedLeavesNothingBehind) {
    struct Case {
        const char* refused;  // null: the port is not open
        Names calls;
    };
    // A closed port still tries to prepare its block and fails there. An unprepare is expected
    // only where the preparation had succeeded.
    for (const Case& c :
         {Case{nullptr, {"midiOutPrepareHeader"}},
          Case{"midiOutPrepareHeader", {"midiOutPrepareHeader"}},
          Case{"midiOutLongMsg",
               {"midiOutPrepareHeader", "midiOutLongMsg", "midiOutUnprepareHeader"}}}) {
        SCOPED_TRACE(c.refused ? c.refused : "closed");
        WinMIDIOut out(c.refused != nullptr);
        if (c.refused) {
            service->refuse(c.refused);
        }
        service->clearCalls();

        EXPECT_EQ(send(out, kRequest), MIDI_ERROR);
        EXPECT_EQ(service->callNames(), c.calls);
        EXPECT_EQ(service->preparedHeaders(), 0u);
        EXPECT_TRUE(service->sentMessages().empty());
        if (c.refused) {
            // The service is shared by all the cases: a refusal of midiOutPrepareHeader left
            // standing would keep the last case from reaching midiOutLongMsg.
            service->allow(c.refused);
            // Nothing counts as in flight: the close does not wait.
            EXPECT_EQ(out.deinitMIDIOut(), MIDI_OK);
            EXPECT_EQ(since(0), 0u);
        }
    }
}

TEST_F(WinMIDIOutTest, CloseWaitsForTheMessagesInFlight) {
    service->holdDone(true);
    WinMIDIOut out;
    ASSERT_EQ(send(out, kRequest), MIDI_OK);
    ASSERT_EQ(send(out, kRequest), MIDI_OK);
    clock->schedule(300, [&] { service->releaseDone(); });

    EXPECT_EQ(out.deinitMIDIOut(), MIDI_OK);
    EXPECT_EQ(since(0), 300u);
    const Names names = service->callNames();
    // Both blocks must be unprepared before the close, since a header is unprepared through the
    // handle of a device that is still open.
    EXPECT_EQ(Names(names.end() - 3, names.end()),
              (Names{"midiOutUnprepareHeader", "midiOutUnprepareHeader", "midiOutClose"}));
}

TEST_F(WinMIDIOutTest, TheWaitForMessagesInFlightEndsAfterTwoSeconds) {
    service->holdDone(true);
    WinMIDIOut out;
    ASSERT_EQ(send(out, kRequest), MIDI_OK);

    // The service refuses to close a device with a message still out.
    EXPECT_EQ(out.deinitMIDIOut(), MIDI_ERROR);
    EXPECT_EQ(since(0), 2000u);
    // The port counts as closed although the service refused the close, so a second call has
    // nothing to close and fails too.
    EXPECT_EQ(out.deinitMIDIOut(), MIDI_ERROR);

    // A late done notification still finds the port and releases the block.
    service->releaseDone();
    EXPECT_EQ(service->preparedHeaders(), 0u);
}

TEST_F(WinMIDIOutTest, WaitForSentReturnsOnceEveryMessageHasGoneOutOrTimeIsUp) {
    service->holdDone(true);
    WinMIDIOut out;
    EXPECT_EQ(out.waitForSent(1000), MIDI_OK);  // nothing out: at once
    EXPECT_EQ(since(0), 0u);

    ASSERT_EQ(send(out, kRequest), MIDI_OK);
    ASSERT_EQ(send(out, kRequest), MIDI_OK);
    // Each of these releases lets one message go, so the wait must outlast the first at 100 and
    // end with the second at 250.
    clock->schedule(100, [&] { service->releaseDone(1); });
    clock->schedule(250, [&] { service->releaseDone(1); });
    EXPECT_EQ(out.waitForSent(1000), MIDI_OK);
    EXPECT_EQ(since(0), 250u);  // the last of the two
    EXPECT_EQ(service->preparedHeaders(), 0u);

    // Time up: the message stays the service's, and its own notification
    // releases it later.
    ASSERT_EQ(send(out, kRequest), MIDI_OK);
    EXPECT_EQ(out.waitForSent(500), MIDI_ERROR);
    // The clock stood at 250 when this wait of 500 began.
    EXPECT_EQ(since(0), 750u);
    EXPECT_EQ(service->preparedHeaders(), 1u);
    service->releaseDone();
    EXPECT_EQ(out.waitForSent(0), MIDI_OK);
    EXPECT_EQ(service->preparedHeaders(), 0u);
}

TEST_F(WinMIDIOutTest, DestructionWaitsForTheMessagesInFlight) {
    service->holdDone(true);
    // Held by pointer so that the destructor runs at a chosen point, with the service and the
    // clock still there to be checked afterwards.
    auto out = std::make_unique<WinMIDIOut>();
    ASSERT_EQ(send(*out, kRequest), MIDI_OK);
    clock->schedule(100, [&] { service->releaseDone(); });

    out.reset();
    EXPECT_EQ(since(0), 100u);
    EXPECT_EQ(service->callNames().back(), "midiOutClose");
    EXPECT_EQ(service->preparedHeaders(), 0u);
    clock->advance(5000);  // nothing is left to reach the destroyed port
}

TEST_F(WinMIDIOutTest, ManyMessagesDoneWhileSendingAllComeBack) {
    WinMIDIOut out;
    constexpr int kMessages = 200;
    for (int i = 0; i < kMessages; ++i) {
        // The counter is taken modulo 128 because a MIDI data byte has only seven bits; the last
        // message, number 199, carries 71.
        const std::vector<unsigned char> message{0xF0, static_cast<unsigned char>(i % 128), 0xF7};
        ASSERT_EQ(send(out, message), MIDI_OK);
    }
    EXPECT_EQ(out.deinitMIDIOut(), MIDI_OK);
    const auto sent = service->sentMessages();
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kMessages));
    EXPECT_EQ(sent.back(), (Bytes{0xF0, (kMessages - 1) % 128, 0xF7}));
    EXPECT_EQ(service->messagesInFlight(), 0u);
    EXPECT_EQ(service->preparedHeaders(), 0u);
}

}  // namespace
}  // namespace kelvara::midi::testing
