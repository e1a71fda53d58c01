// The MIDI ports against gsp2101-sim through a real JACK server: requests
// go out byte for byte, and answers come back whole, in order, and split
// over buffers where they are longer than one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "device/gsp2101/simulated/program_bank.h"
#include "tests/support/gsp2101_sim_process.h"
#include "tests/support/scratch_directory.h"
#include "win_midi/win_midi_in.h"
#include "win_midi/win_midi_out.h"

namespace kelvara {
namespace {

using sim::Bytes;

std::string hex(const Bytes& bytes) {
    std::string out;
    char two[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, out.empty() ? "%02X" : " %02X", b);
        out += two;
    }
    return out;
}

class PortsOverJack : public testing::Test {
  protected:
    void TearDown() override {
        // JACK clients go before the device's, and that before the server.
        out.reset();
        in.reset();
        if (device) {
            EXPECT_TRUE(device->stop()) << "gsp2101-sim did not end cleanly";
        }
        std::filesystem::remove(logPath);
    }

    void start(const std::string& options) {
        logPath = std::filesystem::temp_directory_path() /
                  ("gsp2101-" + std::to_string(::getpid()) + ".log");
        device = test::startGsp2101Sim(KELVARA_SIM_PROGRAM, options, logPath);
        ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
        in = std::make_unique<WinMIDIIn>();
        out = std::make_unique<WinMIDIOut>();
        ASSERT_EQ(in->initMIDIIn(), MIDI_OK);
        ASSERT_EQ(out->initMIDIOut(), MIDI_OK);
        ASSERT_TRUE(connectionIsLive()) << "gsp2101-sim never answered";
    }

    // JACK makes new connections live a few cycles late, and an instrumented
    // build misses cycles at first: a request is repeated until the device
    // answers, and whatever it answers is drained, as a retrieval run
    // flushes its input before it starts.
    bool connectionIsLive() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            send(1);
            if (next(1000)) {
                while (next(500)) {
                }
                warmUpLines = test::ScratchDirectory::readLines(logPath).size();
                return true;
            }
        }
        return false;
    }

    void send(int programNumber) {
        const Bytes r = sim::dumpRequest(programNumber);
        ASSERT_EQ(out->sendRaw(r.data(), static_cast<std::uint16_t>(r.size())), MIDI_OK);
    }

    std::optional<Bytes> next(std::uint32_t timeoutMs = 5000) {
        midihdr_tag* block = in->getHeaderPacket(timeoutMs);
        if (block == nullptr)
            return std::nullopt;
        Bytes bytes(block->lpData, block->lpData + block->dwBytesRecorded);
        in->freeHeaderPacket(block);
        return bytes;
    }

    // What the device answers for one program, each message in a block of its own.
    void expectAnswer(int programNumber) {
        const int index = programNumber - 1;
        EXPECT_EQ(next(), sim::acknowledgement(index)) << "program " << programNumber;
        EXPECT_EQ(next(), sim::programDump(index)) << "program " << programNumber;
        if (sim::usesUserAlgorithm(index)) {
            EXPECT_EQ(next(), sim::algorithmPacket(index)) << "program " << programNumber;
        }
    }

    std::string logPath;
    std::size_t warmUpLines = 0;  // requests the device logged before the test's own
    std::unique_ptr<test::ChildProcess> device;
    std::unique_ptr<WinMIDIIn> in;
    std::unique_ptr<WinMIDIOut> out;
};

TEST_F(PortsOverJack, RequestsArriveExactlyAndAnswersComeBackWholeAtCableSpeed) {
    start("");
    const std::vector<int> programs{1, 2, 6, 129, 200};
    for (int n : programs) {
        send(n);
        expectAnswer(n);
    }
    EXPECT_FALSE(next(300)) << "nothing more than the answers";
    out.reset();
    in.reset();
    ASSERT_TRUE(device->stop());
    std::vector<std::string> expected;
    for (int n : programs) expected.push_back(hex(sim::dumpRequest(n)));
    const auto lines = test::ScratchDirectory::readLines(logPath);
    ASSERT_GE(lines.size(), warmUpLines);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(warmUpLines),
                                       lines.end()),
              expected);
    device.reset();
}

TEST_F(PortsOverJack, FiftyProgramsInARow) {
    start("instant");
    for (int n = 1; n <= 50; ++n) {
        send(n);
        expectAnswer(n);
        if (HasFailure())
            break;
    }
}

TEST_F(PortsOverJack, MessageOver64KiBArrivesSplitOverTwoBuffers) {
    start("instant,oversize=3");
    send(3);
    EXPECT_EQ(next(), sim::acknowledgement(2));
    EXPECT_EQ(next(), sim::programDump(2));
    const auto first = next();
    const auto second = next();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 65536u);
    Bytes joined = *first;
    joined.insert(joined.end(), second->begin(), second->end());
    EXPECT_EQ(joined.size(), sim::kOversizeLength);
    EXPECT_EQ(joined, sim::algorithmPacket(2, sim::kOversizeLength));
}

}  // namespace
}  // namespace kelvara
