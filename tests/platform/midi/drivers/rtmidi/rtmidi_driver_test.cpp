// The drivers where no real MIDI is: ALSA cannot be opened on these
// machines and no JACK server of this name runs, so every open is refused
// with one line of reason. And the choice of port by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/midi/drivers/rtmidi/port_choice.h"
#include "platform/midi/midi_service.h"

namespace kelvara::midi {
namespace {

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct RefusalCase {
    const char* mode;
    std::vector<const char*> reasons;  // on the one line
};

class RefusedOpens : public testing::TestWithParam<RefusalCase> {
  protected:
    void TearDown() override {
        installService(nullptr);
        unsetenv("KELVARA_MIDI");
    }
};

TEST_P(RefusedOpens, RefuseWithOneLineOfReason) {
    setenv("KELVARA_MIDI", GetParam().mode, 1);
    setenv("JACK_DEFAULT_SERVER", "kelvara-no-such-server", 1);
    installService(nullptr);

    for (const char* what : {"input", "output"}) {
        testing::internal::CaptureStderr();
        MMRESULT result = MMSYSERR_NOERROR;
        if (std::string(what) == "input") {
            HMIDIIN in = nullptr;
            result = midiInOpen(&in, 0, 0, 0, CALLBACK_FUNCTION);
        } else {
            HMIDIOUT out = nullptr;
            result = midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_FUNCTION);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, MMSYSERR_NODRIVER);
        const std::string prefix = std::string("kelvara: MIDI ") + what + " not opened: ";
        ASSERT_EQ(countOf(err, prefix), 1) << err;
        const std::string line = err.substr(err.find(prefix));
        const std::string ours = line.substr(0, line.find('\n'));
        for (const char* reason : GetParam().reasons) {
            EXPECT_NE(ours.find(reason), std::string::npos) << ours;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RefusedOpens,
                         testing::Values(RefusalCase{"alsa", {"ALSA: "}},
                                         RefusalCase{"jack", {"JACK: no ports"}},
                                         RefusalCase{"auto", {"ALSA: ", "; JACK: no ports"}}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST(ChoosePort, ByAnyPartOfTheNameRegardlessOfCase) {
    const std::vector<std::string> names{"system:midi_capture_1", "gsp2101-sim:gsp2101-out",
                                         "other:GSP2101-out"};
    EXPECT_EQ(choosePort(names, ""), 0u);
    EXPECT_EQ(choosePort(names, "GSP2101"), 1u);
    EXPECT_EQ(choosePort(names, "other:gsp"), 2u);
    EXPECT_EQ(choosePort(names, "missing"), std::nullopt);
    EXPECT_EQ(choosePort({}, ""), std::nullopt);
}

}  // namespace
}  // namespace kelvara::midi
