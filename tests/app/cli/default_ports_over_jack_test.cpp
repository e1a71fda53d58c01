// With no port named, over a real JACK server where a loopback client
// called "Midi Through" is listed before the device (as a2j and PipeWire
// list the kernel's on a desktop): the listing shows both and marks the
// device's ports, and kelvara-retrieve reaches the device and saves its
// files, byte for byte. Taking the first port, it used to talk to itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/midi_ports.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/gsp2101_sim_process.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

using namespace std::chrono_literals;

class DefaultPortsOverJack : public ::testing::Test {
  protected:
    void SetUp() override {
        ::unsetenv("KELVARA_MIDI_IN");
        ::unsetenv("KELVARA_MIDI_OUT");
        // Listed first: it registers its ports before the device does.
        loopback =
            std::make_unique<ChildProcess>(std::vector<std::string>{KELVARA_LOOPBACK_PROGRAM},
                                           ChildOutput::pipe(), ChildOutput::inherit());
        ASSERT_TRUE(loopback->says("ready\n", 10s)) << "the loopback client did not come up";
        device = startGsp2101Sim(KELVARA_SIM_PROGRAM, "instant");
        ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    }
    void TearDown() override {
        if (device)
            device->stop();
        if (loopback)
            loopback->stop();
    }

    std::unique_ptr<ChildProcess> loopback;
    std::unique_ptr<ChildProcess> device;
};

const midi::PortInfo* chosen(const std::vector<midi::PortInfo>& ports,
                             const std::optional<std::size_t>& index) {
    return index ? &ports[*index] : nullptr;
}

TEST_F(DefaultPortsOverJack, TheListingShowsBothAndMarksTheDevice) {
    midi::setPortSelection({"jack", "", ""});
    const auto all = midi::listPorts();
    const auto jack = std::find_if(all.begin(), all.end(), [](const midi::BackendPorts& b) {
        return b.backend == midi::Backend::Jack;
    });
    ASSERT_NE(jack, all.end());
    ASSERT_EQ(jack->problem, "");
    auto names = [](const std::vector<midi::PortInfo>& ports) {
        std::vector<std::string> out;
        for (const auto& port : ports) out.push_back(port.name);
        return out;
    };
    ASSERT_GE(jack->inputs.size(), 2u);
    EXPECT_EQ(jack->inputs[0].name, "Midi Through:capture") << "the loopback first";
    EXPECT_TRUE(jack->inputs[0].loopback);
    const auto* in = chosen(jack->inputs, jack->chosenInput);
    const auto* out = chosen(jack->outputs, jack->chosenOutput);
    ASSERT_NE(in, nullptr) << testing::PrintToString(names(jack->inputs));
    ASSERT_NE(out, nullptr) << testing::PrintToString(names(jack->outputs));
    EXPECT_EQ(in->name, "gsp2101-sim:gsp2101-out");
    EXPECT_EQ(out->name, "gsp2101-sim:gsp2101-in");
}

TEST_F(DefaultPortsOverJack, WithNoPortNamedTheRunReachesTheDevice) {
    ScratchDirectory folder;
    const std::string dest = folder.path().string() + "/";
    const RunResult result =
        runToEnd({KELVARA_RETRIEVE_PROGRAM, "--start", "1", "--end", "3", "--dest", dest});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(readFile(programFile(dest, number)), sentFor(number));
    }
}

}  // namespace
}  // namespace kelvara::test
