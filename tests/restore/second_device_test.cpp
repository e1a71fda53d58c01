// A second device behind the same runs: the PX-7 (tests/device/px7/), whose
// requests, dumps and file names are shaped unlike the GSP-2101's, backed
// up, compared with its backup and sent back through the retrieval, compare
// and send runs on the scripted service. Whatever a run took from the
// GSP-2101 instead of its device's model shows here.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "restore/send_texts.h"
#include "retrieval/backup_folder.h"
#include "retrieval/run_texts.h"
#include "tests/device/px7/px7_model.h"
#include "tests/restore/send_fixture.h"

namespace kelvara::test {
namespace {

namespace texts = retrieval::texts;
namespace sendTexts = restore::texts;

// Programs 2 and 3: "Lead" with a packet, "Pad" without.
std::string nameOf(int program) {
    return program == 2 ? "Lead" : "Pad";
}
bool withPacket(int program) {
    return program == 2;
}

class SecondDevice : public SendFixture {
  protected:
    SecondDevice() {
        useScriptedService();
        // The PX-7 answers its own requests: an acknowledgement, the dump,
        // and the packet when the dump calls for one. Whatever else reaches
        // it is written down.
        scripted->onSent([this](const Bytes& message) {
            {
                std::lock_guard lock(mutex);
                received.push_back(message);
            }
            if (message.size() != 5 || message[2] != 0x11) {
                return;
            }
            const auto program = static_cast<std::uint16_t>(message[3] + 1);
            std::vector<Bytes> answer{px7::acknowledgement(),
                                      px7::dump(program, nameOf(program), withPacket(program))};
            if (withPacket(program)) {
                answer.push_back(px7::packet(program));
            }
            std::uint32_t at = 0;
            for (Bytes& bytes : answer) {
                clock->schedule(at += 2,
                                [this, bytes = std::move(bytes)] { scripted->handBack(bytes); });
            }
        });
    }

    void fill(RecordingFrontEnd& fields, int start, int end) const {
        fields.startText = std::to_string(start);
        fields.endText = std::to_string(end);
        fields.destText = folder.path().string() + "/";
    }
    std::string fileOf(int program) const {
        return folder.path().string() + "/" + nameOf(program) + "-" + std::to_string(program) +
               ".px7";
    }
    Bytes savedFor(int program) const {
        Bytes bytes =
            px7::dump(static_cast<std::uint16_t>(program), nameOf(program), withPacket(program));
        if (withPacket(program)) {
            const Bytes packet = px7::packet(static_cast<std::uint16_t>(program));
            bytes.insert(bytes.end(), packet.begin(), packet.end());
        }
        return bytes;
    }

    ScratchDirectory folder;
    std::mutex mutex;
    std::vector<Bytes> received;  // by the device, in order, under `mutex`

    // What the device received so far; it is written on the service's thread.
    std::vector<Bytes> receivedSoFar() {
        std::lock_guard lock(mutex);
        return received;
    }
};

TEST_F(SecondDevice, ItsProgramsAreSavedAsItsFilesComparedAndSentBack) {
    RecordingFrontEnd retrieving;
    fill(retrieving, 2, 3);
    const auto saved = retrieval::runRetrieval(retrieving, px7::model());

    EXPECT_EQ(saved.ending, retrieval::RunOutcome::Ending::Completed);
    EXPECT_EQ(saved.programsSaved, 2u);
    EXPECT_EQ(receivedSoFar(),
              (std::vector<Bytes>{{0xF0, 0x7D, 0x11, 0x01, 0xF7}, {0xF0, 0x7D, 0x11, 0x02, 0xF7}}));
    for (const int program : {2, 3}) {
        EXPECT_EQ(readFile(fileOf(program)), savedFor(program)) << program;
        EXPECT_NE(std::find(retrieving.statuses.begin(), retrieving.statuses.end(),
                            texts::saved(fileOf(program))),
                  retrieving.statuses.end())
            << program;
    }

    std::string problem;
    const auto backup =
        retrieval::BackupFolder::read(folder.path().string(), problem, px7::model());
    ASSERT_EQ(problem, "");
    RecordingFrontEnd comparing;
    fill(comparing, 2, 3);
    const auto compared = retrieval::runComparison(comparing, backup, px7::model());
    EXPECT_EQ(compared.programsSame, 2u);
    EXPECT_EQ(comparing.statuses.back(), texts::sameAs(3, fileOf(3)));

    {
        std::lock_guard lock(mutex);
        received.clear();
    }
    restore::SendRequest request;
    request.files = {fileOf(2), fileOf(3)};
    request.asProgram = 9;
    const auto sent = restore::runSend(frontEnd, request, px7::model());
    EXPECT_EQ(sent.sentCount(), 2u);
    EXPECT_EQ(frontEnd.statuses.back(), sendTexts::sent(fileOf(3), 9));
    const std::vector<Bytes> messages = receivedSoFar();
    ASSERT_EQ(messages.size(), 3u);  // Lead's dump and packet, then Pad's dump
    Bytes renumbered = px7::dump(2, "Lead", true);
    renumbered[3] = 8;  // program 9
    EXPECT_EQ(messages[0], renumbered);
    EXPECT_EQ(messages[1], px7::packet(2));
}

// Its rules, not the GSP-2101's, judge a file: a GSP-2101 file is no PX-7
// program file, and a dump naming a program it lacks goes nowhere.
TEST_F(SecondDevice, ItsRulesJudgeTheFilesSent) {
    const std::string gsp = file("Grand Hall(1).gsp-2101", sentFor(1));
    const std::string outOfRange = file("Far-65.px7", px7::dump(65, "Far", false));
    restore::SendRequest request;
    request.files = {gsp, outOfRange};
    const auto outcome = restore::runSend(frontEnd, request, px7::model());

    EXPECT_EQ(outcome.ending, restore::SendOutcome::Ending::NothingToSend);
    EXPECT_EQ(outcome.files[0].reason,
              sendTexts::unableToSend(gsp, sendTexts::notTheDevices(1, 0x00, "F0 7D")));
    EXPECT_EQ(
        outcome.files[1].reason,
        sendTexts::unableToSend(outOfRange, sendTexts::noSuchSlot({1, 64}, "number byte 3 is 64")));
    EXPECT_TRUE(receivedSoFar().empty());
}

}  // namespace
}  // namespace kelvara::test
