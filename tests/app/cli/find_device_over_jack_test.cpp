// Finding the device over a real JACK server with two devices' worth of
// ports and a loopback: "Midi Through" (never asked), "interface-a", a
// device that never answers (listed first, so the default choice takes it),
// and gsp2101-sim behind the second interface. --find-device names the
// second pair and marks it in --list-ports' form; the options it prints
// reach the device; a run on the default ports that gets no response
// points to --find-device; with no device at all nothing is found.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "retrieval/run_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/gsp2101_sim_process.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

using namespace std::chrono_literals;

class FindDeviceOverJack : public ::testing::Test {
  protected:
    void SetUp() override {
        ::unsetenv("KELVARA_MIDI_IN");
        ::unsetenv("KELVARA_MIDI_OUT");
        loopback =
            std::make_unique<ChildProcess>(std::vector<std::string>{KELVARA_LOOPBACK_PROGRAM},
                                           ChildOutput::pipe(), ChildOutput::inherit());
        ASSERT_TRUE(loopback->says("ready\n", 10s)) << "the loopback client did not come up";
        silent = startGsp2101Sim(KELVARA_SIM_PROGRAM, "instant,silent-from=1", {},
                                 ChildOutput::inherit(), {"--name", "interface-a"});
        ASSERT_NE(silent, nullptr) << "the silent device did not come up";
        device = startGsp2101Sim(KELVARA_SIM_PROGRAM, "instant");
        ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    }
    void TearDown() override {
        for (auto* child : {&device, &silent, &loopback})
            if (*child)
                (*child)->stop();
    }

    std::unique_ptr<ChildProcess> loopback;
    std::unique_ptr<ChildProcess> silent;
    std::unique_ptr<ChildProcess> device;
};

std::vector<std::string> jackBlock(const std::vector<std::string>& out) {
    const auto jack = std::find(out.begin(), out.end(), "JACK (KELVARA_MIDI=jack)");
    if (jack == out.end())
        return {};
    auto end = std::find_if(jack + 1, out.end(),
                            [](const std::string& line) { return !line.starts_with("  "); });
    return {jack + 1, end};
}

TEST_F(FindDeviceOverJack, NamesThePairWhereTheDeviceAnswers) {
    const RunResult result = runToEnd({KELVARA_RETRIEVE_PROGRAM, "--find-device"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(jackBlock(result.out), (std::vector<std::string>{
                                         "  input    Midi Through:capture [loopback]",
                                         "  input    interface-a:gsp2101-out",
                                         "  input  * gsp2101-sim:gsp2101-out",
                                         "  output   Midi Through:playback [loopback]",
                                         "  output   interface-a:gsp2101-in",
                                         "  output * gsp2101-sim:gsp2101-in",
                                     }));
    ASSERT_GE(result.out.size(), 2u);
    EXPECT_EQ(result.out[result.out.size() - 2],
              "* where a GSP-2101 answered; loopbacks and Kelvara's own ports are not asked");
    EXPECT_EQ(result.out.back(),
              "GSP-2101: --in 'gsp2101-sim:gsp2101-out' --out 'gsp2101-sim:gsp2101-in'");
    // Each output but the loopback asked, in the listing's order.
    EXPECT_EQ(result.err,
              "kelvara-retrieve: JACK: asking on interface-a:gsp2101-in\n"
              "kelvara-retrieve: JACK: asking on gsp2101-sim:gsp2101-in\n");

    // What it printed chooses the device.
    ScratchDirectory folder;
    const RunResult run =
        runToEnd({KELVARA_RETRIEVE_PROGRAM, "-q", "--in", "gsp2101-sim:gsp2101-out", "--out",
                  "gsp2101-sim:gsp2101-in", "-s", "2", "-e", "2", "-d", folder.path().string()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(programFile(folder.path().string() + "/", 2)), sentFor(2));
}

TEST_F(FindDeviceOverJack, NoResponseOnTheDefaultPortsPointsToFindDevice) {
    ScratchDirectory folder;
    const RunResult result = runToEnd(
        {KELVARA_RETRIEVE_PROGRAM, "-q", "-s", "1", "-e", "1", "-d", folder.path().string()});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err,
              "kelvara-retrieve: Program #1: No response from MIDI device\n"
              "kelvara-retrieve: No response from MIDI device. Other MIDI ports are there: "
              "kelvara-retrieve --find-device asks on each of them and names the ones the "
              "device answers on\n"
              "kelvara-retrieve: saved 0 of 1 program; not saved: 1\n");

    // Ports named: no pointer.
    const RunResult named = runToEnd({KELVARA_RETRIEVE_PROGRAM, "-q", "--in", "interface-a",
                                      "--out", "interface-a", "-d", folder.path().string()});
    EXPECT_EQ(named.exitStatus, 1);
    EXPECT_EQ(named.err.find("--find-device"), std::string::npos) << named.err;
}

TEST_F(FindDeviceOverJack, WithNoDeviceNothingIsFound) {
    device->stop();
    device.reset();
    const RunResult result = runToEnd({KELVARA_RETRIEVE_PROGRAM, "--find-device", "-q"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "kelvara-retrieve: no GSP-2101 answered on any MIDI output\n");
    EXPECT_EQ(result.out.back(),
              "* where a GSP-2101 answered; loopbacks and Kelvara's own ports are not asked");
}

}  // namespace
}  // namespace kelvara::test
