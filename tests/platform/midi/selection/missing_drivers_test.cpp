// A build without the ALSA and JACK drivers (KELVARA_WITH_ALSA=OFF,
// KELVARA_WITH_JACK=OFF; the Windows build): a run on either is refused
// with the reason, and the listing shows each with it, while the simulated
// device works as in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/midi/selection/driver_table.h"
#include "platform/midi/selection/midi_ports.h"
#include "platform/midi/winmm/midi_service.h"
#include "win_midi/win_midi_in.h"
#include "win_midi/win_midi_out.h"

namespace kelvara::midi {
namespace {

// Selects each driver by key on the command-line layer, opens ports through WinMIDIIn and
// WinMIDIOut, and checks the result together with the text kept by lastOpenFailure. The selection
// and the installed service are shared by the whole process, so the fixture resets both before and
// after each test. The expected reasons hold only in a build configured without the two drivers.
class MissingDrivers : public testing::Test {
  protected:
    void SetUp() override {
        setPortSelection({}, SelectionLayer::CommandLine);
        installService(nullptr);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(MissingDrivers, ARunOnOneIsRefusedWithTheReason) {
    // Input and output are opened separately because the last failure is kept for each direction.
    for (const auto& [key, reason] : {std::pair{"alsa", "this build has no ALSA driver"},
                                      std::pair{"jack", "this build has no JACK driver"}}) {
        setPortSelection({key, "", ""}, SelectionLayer::CommandLine);
        WinMIDIIn in;
        EXPECT_EQ(in.initMIDIIn(), MIDI_ERROR) << key;
        EXPECT_EQ(lastOpenFailure(true), reason);
        WinMIDIOut out;
        EXPECT_EQ(out.initMIDIOut(), MIDI_ERROR) << key;
        EXPECT_EQ(lastOpenFailure(false), reason);
    }
    // The lookup must still find a row for a driver that is not built in, as its result is
    // dereferenced at once. Being known and being available are separate things.
    EXPECT_FALSE(isAvailable(*findDriver("jack")));
    // (A Windows build has WinMM's key among them too.)
    EXPECT_NE(driverKeys().find("auto, alsa, jack, "), std::string::npos)
        << "a missing driver is still a known key";

    setPortSelection({"sim", "", ""}, SelectionLayer::CommandLine);
    WinMIDIIn in;
    EXPECT_EQ(in.initMIDIIn(), MIDI_OK);
    EXPECT_EQ(in.deinitMIDIIn(), MIDI_OK);
}

TEST_F(MissingDrivers, TheAutomaticChoiceWithNothingToTrySaysSo) {
    const auto table = driverTable();
    // One available row with a driver is enough for the automatic choice to have something to try,
    // and the reason expected below would then not apply. GTEST_SKIP leaves the test body, so no
    // real port is opened in that case.
    if (std::any_of(table.begin(), table.end(),
                    [](const DriverRow& row) { return row.driver != nullptr && isAvailable(row); }))
        GTEST_SKIP() << "this build has a driver the automatic choice tries";
    WinMIDIOut out;
    EXPECT_EQ(out.initMIDIOut(), MIDI_ERROR);
    EXPECT_EQ(lastOpenFailure(false), kNoDriverToTry);
}

TEST_F(MissingDrivers, TheListingShowsEachWithTheReason) {
    setPortSelection({"sim", "", ""}, SelectionLayer::CommandLine);
    const std::vector<DriverPorts> all = listPorts();
    // Filled in the order of the listing, so the final comparison also requires ALSA before JACK,
    // and exactly one entry for each.
    std::vector<std::string> problems;
    for (const DriverPorts& ports : all) {
        if (ports.driver == DriverKind::Alsa || ports.driver == DriverKind::Jack) {
            EXPECT_TRUE(ports.inputs.empty() && ports.outputs.empty());
            problems.push_back(ports.problem);
        }
        if (ports.driver == DriverKind::Sim) {
            // The chosen index is optional: 0 means the first port was chosen, and an empty value
            // would not compare equal to it.
            EXPECT_EQ(ports.chosenInput, 0u);
            EXPECT_EQ(ports.chosenOutput, 0u);
        }
    }
    EXPECT_EQ(problems, (std::vector<std::string>{"this build has no ALSA driver",
                                                  "this build has no JACK driver"}));
}

}  // namespace
}  // namespace kelvara::midi
