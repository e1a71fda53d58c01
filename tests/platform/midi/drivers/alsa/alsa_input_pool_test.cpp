// KELVARA_ALSA_INPUT_POOL's reading: a whole number of events within the
// kernel's range is taken, a larger one takes the kernel's most (never a
// smaller pool, never one wrapped around), anything else is refused with
// the value and the range; and a refused value refuses the input's open,
// before the sequencer is tried. The pool the kernel then holds is checked
// against a real sequencer in the ALSA cases (tests/app/alsa/cases/lost_input.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/midi/drivers/alsa/driver.h"
#include "platform/midi/drivers/alsa/input_pool.h"

namespace kelvara::midi {
namespace {

using alsa::inputPoolFrom;

TEST(AlsaInputPool, TakesANumberWithinTheKernelsRangeAndTheMostAboveIt) {
    struct Case {
        const char* value;
        int cells;
    };
    for (const Case& c : std::vector<Case>{{nullptr, 2000},
                                           {"", 2000},
                                           {"1", 1},
                                           {"50", 50},
                                           {"0050", 50},
                                           {"2000", 2000},
                                           {"2001", 2000},
                                           {"9999", 2000},
                                           {"99999999999", 2000},
                                           {"4294967297", 2000},
                                           {"18446744073709551617", 2000}}) {
        const auto choice = inputPoolFrom(c.value);
        EXPECT_EQ(choice.cells, c.cells) << (c.value ? c.value : "(not set)");
        EXPECT_EQ(choice.problem, "") << (c.value ? c.value : "(not set)");
    }
}

TEST(AlsaInputPool, RefusesWhatIsNotAPositiveWholeNumberAndSaysWhatItWas) {
    struct Case {
        const char* value;
        const char* problem;
    };
    for (const Case& c : std::vector<Case>{
             {"0",
              "KELVARA_ALSA_INPUT_POOL is '0': the pool must hold at least 1 event (1 to 2000)"},
             {"000",
              "KELVARA_ALSA_INPUT_POOL is '000': the pool must hold at least 1 event (1 to 2000)"},
             {"-5", "KELVARA_ALSA_INPUT_POOL is '-5': not a number of events (1 to 2000)"},
             {"abc", "KELVARA_ALSA_INPUT_POOL is 'abc': not a number of events (1 to 2000)"},
             {"50k", "KELVARA_ALSA_INPUT_POOL is '50k': not a number of events (1 to 2000)"},
             {" 50", "KELVARA_ALSA_INPUT_POOL is ' 50': not a number of events (1 to 2000)"},
             {"1e3", "KELVARA_ALSA_INPUT_POOL is '1e3': not a number of events (1 to 2000)"},
             {"5\n0", "KELVARA_ALSA_INPUT_POOL is '5\\x0A0': not a number of events (1 to 2000)"},
         }) {
        const auto choice = inputPoolFrom(c.value);
        EXPECT_EQ(choice.problem, c.problem) << c.value;
    }
}

TEST(AlsaInputPool, ARefusedValueRefusesTheInputWithWhyAndLeavesTheOutputAlone) {
    ASSERT_EQ(setenv("KELVARA_ALSA_INPUT_POOL", "4294967297x", 1), 0);
    AlsaDriver driver("", "");
    unsetenv("KELVARA_ALSA_INPUT_POOL");
    std::vector<std::string> refusals;
    driver.setRefusalHandler([&](bool input, const std::string& reason) {
        refusals.push_back(std::string(input ? "input: " : "output: ") + reason);
    });
    struct : MidiInputSink {
        void receive(std::span<const std::uint8_t>) override {}
    } sink;
    EXPECT_NE(driver.openInput(sink), MMSYSERR_NOERROR);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0],
              "input: ALSA: KELVARA_ALSA_INPUT_POOL is '4294967297x': not a number of events (1 "
              "to 2000)");
    // The output has no pool: it opens, or is refused for its own reason.
    if (driver.openOutput() != MMSYSERR_NOERROR) {
        ASSERT_EQ(refusals.size(), 2u);
        EXPECT_EQ(refusals[1].find("KELVARA_ALSA_INPUT_POOL"), std::string::npos) << refusals[1];
    }
    driver.closeOutput();
}

}  // namespace
}  // namespace kelvara::midi
