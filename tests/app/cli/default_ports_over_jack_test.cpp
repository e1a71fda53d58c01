// Over a real JACK server where a loopback client called "Midi Through" is
// listed before the device (as a2j and PipeWire list the kernel's on a
// desktop). With no port named, the listing shows both and marks the
// device's ports, and kelvara-retrieve names them and reaches the device
// and saves its files, byte for byte (taking the first port, it used to
// talk to itself). With the ports named, --in and --out win over the
// variables, a name that matches nothing lists the ports there are, and a
// run over the loopback says that its request came back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/selection/midi_ports.h"
#include "retrieval/run_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/gsp2101_sim_process.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

using namespace std::chrono_literals;

// Each test gets its own loopback client and simulated device, started in that order. Some tests
// ask the port code in this process, the others run the programs as child processes and compare
// their output whole.
class DefaultPortsOverJack : public ::testing::Test {
  protected:
    // The variables are cleared first, so that ports named in the environment the tests were
    // started from cannot decide the choice.
    void SetUp() override {
        ::unsetenv("KELVARA_MIDI_IN");
        ::unsetenv("KELVARA_MIDI_OUT");
        // Listed first: it registers its ports before the device does.
        loopback =
            std::make_unique<ChildProcess>(std::vector<std::string>{KELVARA_LOOPBACK_PROGRAM},
                                           ChildOutput::pipe(), ChildOutput::inherit());
        // Waiting for this line keeps the order: the device is started only once the loopback has
        // reported itself, so the loopback stays first in the listing.
        ASSERT_TRUE(loopback->says("ready\n", 10s)) << "the loopback client did not come up";
        device = startGsp2101Sim(KELVARA_SIM_PROGRAM, "instant");
        ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    }
    // GoogleTest calls this even when an assertion in SetUp failed, so either pointer may still be
    // null.
    void TearDown() override {
        if (device)
            device->stop();
        if (loopback)
            loopback->stop();
    }

    std::unique_ptr<ChildProcess> loopback;
    std::unique_ptr<ChildProcess> device;
};

// The port an optional index picks, or null when none was chosen. The pointer goes into the
// caller's vector and is good only as long as that vector is.
const midi::PortInfo* chosen(const std::vector<midi::PortInfo>& ports,
                             const std::optional<std::size_t>& index) {
    return index ? &ports[*index] : nullptr;
}

TEST_F(DefaultPortsOverJack, TheListingShowsBothAndMarksTheDevice) {
    // Selects the driver for this process only; the programs run by the other tests make their own
    // selection.
    midi::setPortSelection({"jack", "", ""});
    const auto all = midi::listPorts();
    const auto jack = std::find_if(all.begin(), all.end(), [](const midi::DriverPorts& b) {
        return b.driver == midi::DriverKind::Jack;
    });
    // Fatal, as the iterator is dereferenced from here on.
    ASSERT_NE(jack, all.end());
    ASSERT_EQ(jack->problem, "");
    auto names = [](const std::vector<midi::PortInfo>& ports) {
        std::vector<std::string> out;
        for (const auto& port : ports) out.push_back(port.name);
        return out;
    };
    // Checked before the first element is read: the loopback and the device must both be there for
    // the choice to mean anything.
    ASSERT_GE(jack->inputs.size(), 2u);
    EXPECT_EQ(jack->inputs[0].name, "Midi Through:capture") << "the loopback first";
    EXPECT_TRUE(jack->inputs[0].loopback);
    const auto* in = chosen(jack->inputs, jack->chosenInput);
    const auto* out = chosen(jack->outputs, jack->chosenOutput);
    // A missing choice stops the test before the pointer is used, and prints the names that were
    // there to choose from.
    ASSERT_NE(in, nullptr) << testing::PrintToString(names(jack->inputs));
    ASSERT_NE(out, nullptr) << testing::PrintToString(names(jack->outputs));
    EXPECT_EQ(in->name, "gsp2101-sim:gsp2101-out");
    EXPECT_EQ(out->name, "gsp2101-sim:gsp2101-in");
}

TEST_F(DefaultPortsOverJack, ListPortsShowsBothAndMarksTheDevice) {
    const RunResult result = runToEnd({KELVARA_RETRIEVE_PROGRAM, "--list-ports"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const auto jack = std::find(result.out.begin(), result.out.end(), "JACK (KELVARA_MIDI=jack)");
    ASSERT_NE(jack, result.out.end()) << testing::PrintToString(result.out);
    // The four lines right after the driver's heading, the range's end being exclusive: inputs,
    // then outputs. The star stands on the second of each pair, so being listed first did not win.
    EXPECT_EQ(
        std::vector<std::string>(jack + 1, jack + 5),
        (std::vector<std::string>{
            "  input    Midi Through:capture [loopback]", "  input  * gsp2101-sim:gsp2101-out",
            "  output   Midi Through:playback [loopback]", "  output * gsp2101-sim:gsp2101-in"}));
    EXPECT_EQ(result.out.back(), "* the ports a run would open now");
}

// Expected both when no port is named and when the options name the device, so either way must end
// at the same two ports.
const std::string kDevicePorts =
    "kelvara-retrieve: MIDI ports (JACK): input gsp2101-sim:gsp2101-out, output "
    "gsp2101-sim:gsp2101-in\n";

TEST_F(DefaultPortsOverJack, WithNoPortNamedTheRunReachesTheDevice) {
    ScratchDirectory folder;
    const std::string dest = folder.path().string() + "/";
    const RunResult result =
        runToEnd({KELVARA_RETRIEVE_PROGRAM, "--start", "1", "--end", "3", "--dest", dest});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Standard error is compared whole, so an extra warning would fail the test as surely as a
    // wrong port.
    EXPECT_EQ(result.err, kDevicePorts + "kelvara-retrieve: saved 3 of 3 programs\n");
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(readFile(programFile(dest, number)), sentFor(number));
    }
}

// Both variables name the loopback, so if they won, the ports' line would say Midi Through. The
// options also cover two spellings, a value after a space and one after an equals sign, and names
// that match by a part or in another case. With no end given, one program is asked for.
TEST_F(DefaultPortsOverJack, PortOptionsWinOverTheVariables) {
    ScratchDirectory folder;
    const RunResult result =
        runToEnd({"/usr/bin/env", "KELVARA_MIDI_IN=through", "KELVARA_MIDI_OUT=through",
                  KELVARA_RETRIEVE_PROGRAM, "--in", "GSP2101", "--out=gsp2101-sim:gsp", "-d",
                  folder.path().string() + "/"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, kDevicePorts + "kelvara-retrieve: saved 1 of 1 program\n");
}

// In one message, with the box's text.
TEST_F(DefaultPortsOverJack, ANameThatMatchesNothingListsThePortsThereAre) {
    // The run ends before any program is asked for, so no summary follows the message. Only input
    // ports are listed, as it was the input that found no match.
    const RunResult retrieved = runToEnd({KELVARA_RETRIEVE_PROGRAM, "--in", "umc"});
    EXPECT_EQ(retrieved.exitStatus, 1);
    EXPECT_EQ(retrieved.err,
              "kelvara-retrieve: Unable to initialize MIDI input driver.  Can't proceed: JACK: no "
              "port named like 'umc' (there are: Midi Through:capture, "
              "gsp2101-sim:gsp2101-out)\n");

    // The send gets a file with the device's own dump for program 1, which leaves the port name as
    // the reason it fails.
    ScratchDirectory folder;
    const std::string file = folder.file("one.gsp-2101");
    const Bytes bytes = sentFor(1);
    ScratchDirectory::write(file, std::string(bytes.begin(), bytes.end()));
    const RunResult sent = runToEnd({KELVARA_SEND_PROGRAM, "--out", "umc", file});
    EXPECT_EQ(sent.exitStatus, 1);
    // Here the output ports are listed, and unlike the retrieval a summary follows, naming the
    // file that was not sent.
    EXPECT_EQ(sent.err,
              "kelvara-send: Unable to initialize MIDI output driver.  Can't proceed: JACK: no "
              "port named like 'umc' (there are: Midi Through:playback, "
              "gsp2101-sim:gsp2101-in)\n"
              "kelvara-send: sent 0 of 1 file; not sent: " +
                  file + "\n");
}

// Both names match the loopback whatever their case, so each request returns as input. It must not
// pass for an answer: the first program counts as not saved, and the run ends there with 2 and 3
// not reached.
TEST_F(DefaultPortsOverJack, ARunOverTheLoopbackSaysSo) {
    ScratchDirectory folder;
    const RunResult result = runToEnd({KELVARA_RETRIEVE_PROGRAM, "--in", "midi through", "--out",
                                       "MIDI THROUGH", "-e3", "-d", folder.path().string() + "/"});
    EXPECT_EQ(result.exitStatus, 1);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), retrieval::texts::kNoResponse);
    EXPECT_EQ(result.err,
              "kelvara-retrieve: MIDI ports (JACK): input Midi Through:capture, output Midi "
              "Through:playback\n"
              "kelvara-retrieve: what came back was the request itself, not an answer: the MIDI "
              "ports loop back; choose the device's ports with --in/--out; see --list-ports\n"
              "kelvara-retrieve: saved 0 of 3 programs; not saved: 1; not reached: 2, 3\n");
    // The returned request was not written out as a program, and no temporary file stayed behind.
    EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
}  // namespace kelvara::test
