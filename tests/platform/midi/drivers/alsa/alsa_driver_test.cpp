// The ALSA driver where no ALSA is (these machines have no sequencer): an
// open is refused with one line of reason, the listing says why it is
// empty, a watch of the ports is not made, and nothing reaches the terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/midi/drivers/alsa/announce_watch.h"
#include "platform/midi/drivers/alsa/driver.h"
#include "platform/midi/drivers/alsa/port_listing.h"

namespace kelvara::midi {
namespace {

TEST(AlsaDriver, RefusesWithOneLineAndSaysNothingWhereThereIsNoSequencer) {
    if (access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has a sequencer";
    AlsaDriver driver("", "");
    std::vector<std::string> refusals;
    driver.setRefusalHandler([&](bool input, const std::string& reason) {
        refusals.push_back(std::string(input ? "input: " : "output: ") + reason);
    });
    struct : MidiInputSink {
        void receive(std::span<const std::uint8_t>) override {}
    } sink;
    testing::internal::CaptureStderr();
    EXPECT_EQ(driver.openInput(sink), MMSYSERR_NODRIVER);
    EXPECT_EQ(driver.openOutput(), MMSYSERR_NODRIVER);
    const DriverPorts listed = alsa::listPorts();
    const bool watched = alsa::watchPorts([] {}) != nullptr;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(refusals.size(), 2u);
    for (const auto& refusal : refusals) {
        EXPECT_NE(refusal.find(": ALSA: cannot open the ALSA sequencer ("), std::string::npos)
            << refusal;
        EXPECT_EQ(refusal.find('\n'), std::string::npos);
    }
    EXPECT_TRUE(listed.inputs.empty());
    EXPECT_NE(listed.problem.find("cannot open the ALSA sequencer"), std::string::npos);
    EXPECT_FALSE(watched);
}

}  // namespace
}  // namespace kelvara::midi
