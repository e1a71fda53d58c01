// The retrieval run's test bench: the run on virtual time against the
// simulated device or the scripted service, scripted answers, and when
// each status came.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "retrieval/retrieval_run.h"
#include "retrieval/run_texts.h"
#include "tests/support/device_files.h"
#include "tests/support/recording_front_end.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/virtual_midi_fixture.h"
#include "win_midi/block_memory.h"

namespace kelvara::test {

using Ending = retrieval::RunOutcome::Ending;
namespace texts = retrieval::texts;

class RunFixture : public VirtualMidiFixture {
  protected:
    RunFixture() {
        frontEnd.destText = scratch.path().string() + "/";
        // Record when each status was set, in virtual milliseconds.
        frontEnd.onStatus = [this](const std::string&) { statusTimes.push_back(clock->now()); };
    }

    // One message the scripted device sends, `afterMs` after the one before
    // it (the first: after the request went out); without bytes, the driver
    // reports lost bytes at that moment instead.
    // With `xrun`, the driver reports instead that the MIDI server ran late
    // (an xrun), which may or may not have cost bytes.
    struct Answer {
        std::uint32_t afterMs = 1;
        Bytes bytes;
        bool xrun = false;
    };
    static Answer lostBytes(std::uint32_t afterMs = 1) { return {afterMs, {}}; }
    static Answer xrunReported(std::uint32_t afterMs = 1) { return {afterMs, {}, true}; }
    // What the simulated device's model sends for a program: its
    // acknowledgement, its dump and, when it has one, its packet.
    static std::vector<Answer> modelAnswer(int program) {
        std::vector<Answer> answer{{1, sim::acknowledgement(program - 1)},
                                   {1, sim::programDump(program - 1)}};
        if (sim::usesUserAlgorithm(program - 1)) {
            answer.push_back({1, sim::algorithmPacket(program - 1)});
        }
        return answer;
    }

    // The scripted service as a device: every request is answered with what
    // `answers` gives for its program and for how many times it has been
    // asked (1 the first time).
    void answerRequests(std::function<std::vector<Answer>(int program, int attempt)> answers) {
        scripted->onSent([this, answers = std::move(answers)](const Bytes& request) {
            if (request.size() != 10 || request[6] != 0x01) {
                return;
            }
            const int program = ((request[7] & 1) << 7 | (request[8] & 0x7F)) + 1;
            std::uint32_t at = 0;
            for (Answer& answer : answers(program, ++asked[program])) {
                at += answer.afterMs;
                clock->schedule(at, [this, bytes = std::move(answer.bytes), xrun = answer.xrun] {
                    if (xrun) {
                        scripted->notifyInput(MIM_XRUN, 1);
                    } else if (bytes.empty()) {
                        scripted->notifyInput(MIM_ERROR);
                    } else {
                        scripted->handBack(bytes);
                    }
                });
            }
        });
    }

    // Someone else's messages through the scripted service, every
    // `periodMs` from the start until `untilMs`.
    void foreignMessages(std::uint32_t periodMs, std::uint32_t untilMs) {
        for (std::uint32_t at = periodMs / 2; at < untilMs; at += periodMs) {
            clock->schedule(at, [this] {
                scripted->handBack({0xF0, 0x7E, 0x00, 0x06, 0x02, 0xF7});
            });
        }
    }

    retrieval::RunOutcome run() { return retrieval::runRetrieval(frontEnd); }

    std::filesystem::path fileOf(int number, int saveAs = 0) const {
        return programFile(frontEnd.destText, number, saveAs);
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

    ScratchDirectory scratch;
    RecordingFrontEnd frontEnd;
    std::vector<std::uint32_t> statusTimes;
    std::map<int, int> asked;  // requests per program, by answerRequests
};

}  // namespace kelvara::test
