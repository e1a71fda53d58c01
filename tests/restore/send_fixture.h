// The send run's test bench: a virtual clock, the simulated device behind
// the real service layer (or the scripted service), real files in a scratch
// directory, a front end that records everything the run asked of it, and
// the retrieval run beside it for round trips.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "restore/send_front_end.h"
#include "restore/send_run.h"
#include "restore/send_texts.h"
#include "retrieval/retrieval_run.h"
#include "tests/support/device_files.h"
#include "tests/support/recording_front_end.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/virtual_midi_fixture.h"

namespace kelvara::test {

// The messages back to back, as a file holds them.
inline Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

namespace sendTexts = restore::texts;
using restore::SendOutcome;

class RecordingSendFrontEnd final : public restore::SendFrontEnd {
  public:
    std::vector<std::string> statuses;       // every text set, in order
    std::vector<std::uint32_t> statusTimes;  // virtual ms at each
    std::vector<std::string> boxes;          // "Error: ..."
    std::vector<std::string> events;  // "confirm 3", "ports opened", "active 1", "pump", "active 0"
    std::vector<restore::PlannedFile> confirmed;
    std::function<void(unsigned)> onPump;  // with the number of pumps so far
    bool answerConfirm = true;
    unsigned pumps = 0;
    std::shared_ptr<platform::VirtualClock> clock;

    void setStatus(const std::string& text) override {
        statuses.push_back(text);
        statusTimes.push_back(clock ? clock->now() : 0);
    }
    void show() override {}
    void errorBox(const std::string& text) override { boxes.push_back("Error: " + text); }
    void pump() override {
        ++pumps;
        events.push_back("pump");
        if (onPump) {
            onPump(pumps);
        }
    }
    void progress(unsigned done, unsigned total) override {
        events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
    }
    bool confirm(const std::vector<restore::PlannedFile>& files) override {
        confirmed = files;
        events.push_back("confirm " + std::to_string(files.size()));
        return answerConfirm;
    }
    void portsOpened() override { events.push_back("ports opened"); }
    void runActive(bool active) override { events.push_back(active ? "active 1" : "active 0"); }

    // Virtual ms from the status `from` to the status `to`.
    std::uint32_t between(const std::string& from, const std::string& to) const {
        std::size_t i = 0;
        while (i < statuses.size() && statuses[i] != from) ++i;
        std::size_t j = i;
        while (j < statuses.size() && statuses[j] != to) ++j;
        if (j >= statuses.size()) {
            ADD_FAILURE() << "no status '" << to << "' after '" << from << "'";
            return 0;
        }
        return statusTimes[j] - statusTimes[i];
    }
};

class SendFixture : public VirtualMidiFixture {
  protected:
    SendFixture() { frontEnd.clock = clock; }

    // A file of these bytes in the scratch directory.
    std::string file(const std::string& name, const Bytes& bytes) const {
        const std::string path = scratch.file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    SendOutcome send(std::vector<std::string> files, std::uint32_t as = 0,
                     std::uint32_t pauseMs = restore::kDefaultPauseMs) {
        restore::SendRequest request;
        request.files = std::move(files);
        request.asProgram = as;
        request.pauseMs = pauseMs;
        return restore::runSend(frontEnd, request);
    }

    // Programs `start` to `end` retrieved into `dest` (ending in a slash).
    retrieval::RunOutcome retrieve(int start, int end, const std::string& dest) {
        RecordingFrontEnd retrieval;
        retrieval.startText = std::to_string(start);
        retrieval.endText = std::to_string(end);
        retrieval.destText = dest;
        return retrieval::runRetrieval(retrieval);
    }

    // Bytes that crossed into the device.
    std::uint64_t received() const { return sim->traffic().received; }

    ScratchDirectory scratch;
    RecordingSendFrontEnd frontEnd;
};

}  // namespace kelvara::test
