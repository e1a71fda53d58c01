// The retrieval run's test bench: a virtual clock, and either the simulated
// device behind the real service layer or the scripted service, installed
// for one test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "midi/block_memory.h"
#include "platform/clock/clock.h"
#include "platform/clock/virtual_clock.h"
#include "platform/midi/drivers/scripted/scripted_service.h"
#include "platform/midi/midi_service.h"
#include "retrieval/program_file.h"
#include "retrieval/retrieval_run.h"
#include "retrieval/stop_flag.h"
#include "tests/retrieval/scratch_directory.h"
#include "tests/run/recording_front_end.h"
#include "tests/run/simulated_device.h"
#include "tools/gsp2101-sim/model/program_bank.h"

namespace kelvara::test {

using Bytes = std::vector<std::uint8_t>;
using Ending = retrieval::RunOutcome::Ending;

inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RunFixture : public ::testing::Test {
  protected:
    RunFixture() {
        platform::installClock(clock);
        frontEnd.destText = scratch.path().string() + "/";
        // Record when each status was set, in virtual milliseconds.
        frontEnd.onStatus = [this](const std::string&) { statusTimes.push_back(clock->now()); };
        g_stopRequested = 0;
    }
    ~RunFixture() override {
        device.reset();
        clock->setSettleHook(nullptr);
        midi::installService(nullptr);
        scripted.reset();
        platform::installClock(nullptr);
    }

    // The simulated device, with options as KELVARA_SIM takes them.
    void useDevice(const std::string& options) {
        device = std::make_unique<SimulatedDevice>(clock, options);
        sim = &device->driver();
    }

    void useScriptedService() {
        scripted = std::make_shared<midi::ScriptedService>();
        clock->setSettleHook([s = scripted.get()] { s->waitIdle(); });
        midi::installService(scripted);
    }

    retrieval::RunOutcome run() { return retrieval::runRetrieval(frontEnd); }

    // The file the device's program `number` (1..256) is saved to, under its
    // own number or under `saveAs`.
    std::filesystem::path fileOf(int number, int saveAs = 0) const {
        Bytes dump = sim::programDump(number - 1);
        MIDIHDR block{};
        block.lpData = reinterpret_cast<char*>(dump.data());
        block.dwBufferLength = block.dwBytesRecorded = static_cast<DWORD>(dump.size());
        return retrieval::programFileName(
            frontEnd.destText, retrieval::dumpProgramName(block),
            static_cast<std::uint16_t>(saveAs != 0 ? saveAs : number));
    }

    // What the device sent for program `number`: the dump and, when its
    // algorithm calls for one, the packet.
    static Bytes sentFor(int number) {
        Bytes bytes = sim::programDump(number - 1);
        if (sim::usesUserAlgorithm(number - 1)) {
            const Bytes packet = sim::algorithmPacket(number - 1);
            bytes.insert(bytes.end(), packet.begin(), packet.end());
        }
        return bytes;
    }

    // Virtual time between the first status `from` and the first status
    // `to` that follows it.
    std::uint32_t between(const std::string& from, const std::string& to) const {
        std::size_t i = 0;
        while (i < frontEnd.statuses.size() && frontEnd.statuses[i] != from) ++i;
        std::size_t j = i;
        while (j < frontEnd.statuses.size() && frontEnd.statuses[j] != to) ++j;
        if (j >= frontEnd.statuses.size()) {
            ADD_FAILURE() << "no status '" << to << "' after '" << from << "'";
            return 0;
        }
        return statusTimes[j] - statusTimes[i];
    }

    std::size_t count(const std::string& status) const {
        return static_cast<std::size_t>(
            std::count(frontEnd.statuses.begin(), frontEnd.statuses.end(), status));
    }

    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    ScratchDirectory scratch;
    RecordingFrontEnd frontEnd;
    std::vector<std::uint32_t> statusTimes;
    std::unique_ptr<SimulatedDevice> device;
    midi::SimDriver* sim = nullptr;
    std::shared_ptr<midi::ScriptedService> scripted;
};

}  // namespace kelvara::test
