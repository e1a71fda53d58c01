// The RtMidi driver for ALSA where no ALSA is (these machines have no
// sequencer): an open is refused with one line of reason, and nothing
// reaches the terminal. What RtMidi's own messages mean for the data, and
// how they are heard on std::cerr.
#include <gtest/gtest.h>

#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/drivers/common/library_noise.h"
#include "platform/midi/drivers/rtmidi/driver.h"
#include "platform/midi/drivers/rtmidi/port_listing.h"
#include "platform/midi/drivers/rtmidi/rtmidi_messages.h"

namespace kelvara::midi {
namespace {

struct MessageCase {
    const char* line;
    // True when the line means that incoming MIDI data was dropped; a failed open, a failed send
    // or a closed connection loses no input, so those cases expect false.
    bool loss;
};

class RtMidiMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(RtMidiMessages, TellWhetherInputWasLost) {
    EXPECT_EQ(meansInputLoss(GetParam().line), GetParam().loss) << GetParam().line;
}

// RtMidi 5's lines, as its ALSA input thread writes them to std::cerr.
INSTANTIATE_TEST_SUITE_P(
    RtMidi5, RtMidiMessages,
    testing::Values(
        MessageCase{"MidiInAlsa::alsaMidiHandler: MIDI input buffer overrun!", true},
        MessageCase{"MidiInAlsa::alsaMidiHandler: unknown MIDI input error!", true},
        MessageCase{"MidiInAlsa::alsaMidiHandler: event parsing error or not a MIDI event!", true},
        MessageCase{"MidiInAlsa: message queue limit reached!!", true},
        MessageCase{"MidiInAlsa::alsaMidiHandler: error resizing buffer memory!", true},
        MessageCase{"MidiInAlsa::alsaMidiHandler: error initializing MIDI event parser!", true},
        MessageCase{"MidiInAlsa::initialize: error creating ALSA sequencer client object.", false},
        MessageCase{"MidiInAlsa::getPortName: error looking for port name!", false},
        MessageCase{"MidiOutAlsa::sendMessage: error sending MIDI message to port.", false},
        MessageCase{"MidiInAlsa::alsaMidiHandler: port connection has closed!", false},
        MessageCase{"System reports: No such device", false}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

// Lines are put together across writes and flushes: two writes make the first line, and 'x', a
// flush and "y" make "xy". Empty lines are not reported, so five newlines yield two entries.
TEST(LibraryNoise, StandardErrorIsHeardLineByLineAndKeptOffTheTerminal) {
    noise::captureStandardError();
    std::mutex mutex;
    std::vector<std::string> heard;
    // Begun after the noise capture is in place, so that whatever still gets through to the real
    // standard error shows up here.
    testing::internal::CaptureStderr();
    {
        // The listener lives only in this block; its callback copies each view into a string of
        // its own, under a lock in case it is called from another thread.
        noise::CerrListener listener([&](std::string_view line) {
            std::lock_guard lock(mutex);
            heard.emplace_back(line);
        });
        std::cerr << "\nMidiInAlsa::alsaMidiHandler: MIDI input ";
        std::cerr << "buffer overrun!\n\n" << 'x' << std::flush;
        std::cerr << "y\n";
    }
    // With no listener left the text must still stay off the terminal, and it must not turn up in
    // heard either.
    std::cerr << "after the listener\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "MidiInAlsa::alsaMidiHandler: MIDI input buffer overrun!", "xy"}));
}

TEST(RtMidiDriver, RefusesWithOneLineAndSaysNothingWhereThereIsNoSequencer) {
    if (!rtMidiHasAlsa())
        GTEST_SKIP() << "this RtMidi has no ALSA";
    RtMidiDriver driver("", "");
    std::vector<std::string> refusals;
    driver.setRefusalHandler([&](bool input, const std::string& reason) {
        refusals.push_back(std::string(input ? "input: " : "output: ") + reason);
    });
    struct : MidiInputSink {
        void receive(std::span<const std::uint8_t>) override {}
    } sink;
    // GoogleTest captures the file descriptor, not just std::cerr, so what a C library prints to
    // stderr would fail the test too.
    testing::internal::CaptureStderr();
    EXPECT_EQ(driver.openInput(sink), MMSYSERR_NODRIVER);
    EXPECT_EQ(driver.openOutput(), MMSYSERR_NODRIVER);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // One refusal for each of the two opens; with an empty list the loop below would check
    // nothing.
    ASSERT_EQ(refusals.size(), 2u);
    for (const auto& refusal : refusals) {
        // The leading colon may be the one that ends the "input: " or "output: " put in front by
        // the handler above.
        EXPECT_NE(refusal.find(": ALSA: cannot open the ALSA sequencer ("), std::string::npos)
            << refusal;
        EXPECT_EQ(refusal.find('\n'), std::string::npos);
    }
    // Listing has no refusal handler to call, so the reason comes back in the result, beside an
    // empty list of inputs.
    const BackendPorts listed = rtmidi::listPorts();
    EXPECT_TRUE(listed.inputs.empty());
    EXPECT_NE(listed.problem.find("cannot open the ALSA sequencer"), std::string::npos);
}

}  // namespace
}  // namespace kelvara::midi
