// The ports as the front ends see them, where no real MIDI is (no ALSA
// sequencer, no JACK server of this name): which selection is in effect and
// where each part came from, a new selection taking effect at the next
// open while open ports stay on theirs, what was opened, the one-line
// reason of a refused open with nothing on the terminal, and the listing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "device/gsp2101/simulated/simulated_gsp2101.h"
#include "platform/midi/drivers/sim/driver.h"
#include "platform/midi/selection/midi_ports.h"
#include "platform/midi/winmm/midi_service.h"
#include "win_midi/win_midi_in.h"
#include "win_midi/win_midi_out.h"

namespace kelvara::midi {
namespace {

class MidiPorts : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"KELVARA_MIDI", "KELVARA_MIDI_IN", "KELVARA_MIDI_OUT"})
            ::unsetenv(name);
        ::setenv("JACK_DEFAULT_SERVER", "kelvara-no-such-server", 1);
        ::setenv("KELVARA_SIM", "instant", 1);
        setPortSelection({}, SelectionLayer::Remembered);
        setPortSelection({}, SelectionLayer::CommandLine);
        installService(nullptr);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(MidiPorts, TheCommandLineWinsOverTheEnvironmentWhichWinsOverTheRememberedChoice) {
    EXPECT_EQ(effectiveSelection(), (PortSelection{"auto", "", ""}));
    setPortSelection({"Jack", "umc", "umc out"});
    EXPECT_EQ(effectiveSelection(), (PortSelection{"jack", "umc", "umc out"}));
    EXPECT_FALSE(selectionFromEnvironment(SelectionPart::Input));

    ::setenv("KELVARA_MIDI_IN", "gsp2101", 1);
    EXPECT_EQ(effectiveSelection(), (PortSelection{"jack", "gsp2101", "umc out"}));
    EXPECT_TRUE(selectionFromEnvironment(SelectionPart::Input));
    EXPECT_FALSE(selectionFromEnvironment(SelectionPart::Output));
    EXPECT_FALSE(selectionFromEnvironment(SelectionPart::Driver));

    setPortSelection({"", "keyboard", ""}, SelectionLayer::CommandLine);
    EXPECT_EQ(effectiveSelection(), (PortSelection{"jack", "keyboard", "umc out"}));
    EXPECT_FALSE(selectionFromEnvironment(SelectionPart::Input));
}

TEST_F(MidiPorts, ANewSelectionTakesEffectAtTheNextOpenWhileOpenPortsStayOnTheirs) {
    setPortSelection({"sim", "", ""});
    WinMIDIIn in;
    ASSERT_EQ(in.initMIDIIn(), MIDI_OK);
    EXPECT_EQ(openedInput(), (OpenedPort{DriverKind::Sim, sim::kSimulatedGsp2101PortName}));
    EXPECT_EQ(lastOpenFailure(true), "");

    setPortSelection({"jack", "", ""});
    testing::internal::CaptureStderr();
    WinMIDIOut out;
    EXPECT_EQ(out.initMIDIOut(), MIDI_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the front ends say it, once";
    EXPECT_EQ(lastOpenFailure(false), "JACK: no server answers (is a JACK server running?)");

    // The input, opened before, goes on and closes on the simulated device.
    EXPECT_EQ(in.getHeaderPacket(0), nullptr);
    EXPECT_EQ(in.deinitMIDIIn(), MIDI_OK);
    EXPECT_EQ(in.initMIDIIn(), MIDI_ERROR) << "opened again: now on JACK";
    EXPECT_EQ(lastOpenFailure(true), "JACK: no server answers (is a JACK server running?)");
}

TEST_F(MidiPorts, AutomaticSaysWhatEachDriverFoundInOneLine) {
    testing::internal::CaptureStderr();
    WinMIDIIn in;
    EXPECT_EQ(in.initMIDIIn(), MIDI_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string reason = lastOpenFailure(true);
    EXPECT_TRUE(reason.starts_with("ALSA: cannot open the ALSA sequencer (")) << reason;
    EXPECT_NE(reason.find("; JACK: no server answers (is a JACK server running?)"),
              std::string::npos)
        << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos);

    ::setenv("KELVARA_MIDI", "coreaudio", 1);
    setPortSelection({});
    WinMIDIOut out;
    EXPECT_EQ(out.initMIDIOut(), MIDI_ERROR);
    EXPECT_EQ(lastOpenFailure(false),
              "MIDI driver 'coreaudio' is not one of auto, alsa, jack, sim");
}

TEST_F(MidiPorts, TheListingShowsEveryDriverAndMarksWhatARunWouldOpen) {
    setPortSelection({"sim", "", ""});
    testing::internal::CaptureStderr();
    const std::vector<DriverPorts> all = listPorts();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_GE(all.size(), 2u);
    const DriverPorts& sim = all.back();
    EXPECT_EQ(sim.driver, DriverKind::Sim);
    EXPECT_EQ(sim.chosenInput, 0u);
    EXPECT_EQ(sim.chosenOutput, 0u);
    const DriverPorts& jack = all[all.size() - 2];
    EXPECT_EQ(jack.driver, DriverKind::Jack);
    EXPECT_TRUE(jack.inputs.empty());
    EXPECT_EQ(jack.problem, "no server answers (is a JACK server running?)");
    EXPECT_FALSE(jack.chosenInput);

    // Automatic never takes the simulated device.
    setPortSelection({});
    EXPECT_FALSE(listPorts().back().chosenInput);
}

}  // namespace
}  // namespace kelvara::midi
