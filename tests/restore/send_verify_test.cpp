// A send that reads each slot back once the file has gone out and its pause
// is over, and compares it with what was sent, renumbered as it went.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/restore/send_fixture.h"

namespace kelvara::test {
namespace {

class SendVerify : public SendFixture {
  protected:
    SendOutcome sendVerified(std::vector<std::string> files, std::uint32_t as) {
        restore::SendRequest request;
        request.files = std::move(files);
        request.asProgram = as;
        request.verify = true;
        return restore::runSend(frontEnd, request);
    }
    std::string fileOf(int number) const {
        return file("p" + std::to_string(number) + ".gsp-2101", sentFor(number));
    }
};

TEST_F(SendVerify, ASlotThatHoldsWhatWasSentIsVerified) {
    useDevice("instant");
    const std::string two = fileOf(2);  // with its packet

    const auto outcome = sendVerified({two}, 9);

    EXPECT_EQ(outcome.ending, SendOutcome::Ending::Completed);
    ASSERT_EQ(outcome.files.size(), 1u);
    EXPECT_TRUE(outcome.files[0].verified);
    EXPECT_EQ(outcome.mismatchCount(), 0u);
    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(frontEnd.statuses.front(), sendTexts::sending(two, 9));
    EXPECT_EQ(frontEnd.statuses.back(), sendTexts::verified(two, 9));
    // The read-back comes once the pause after the last message is over
    // (a send that reads nothing back has no pause there).
    EXPECT_EQ(frontEnd.between(sendTexts::sent(two, 9), sendTexts::readingBack(two, 9)),
              restore::kDefaultPauseMs);
    EXPECT_GE(frontEnd.between(sendTexts::sending(two, 9), sendTexts::readingBack(two, 9)),
              2 * restore::kDefaultPauseMs);
}

// An answer that differs may be the slot or only the answer, spoiled on its
// way in: the slot is read again, and one answer as sent is enough.
TEST_F(SendVerify, ASpoiledAnswerIsReadAgainAndTheSlotVerified) {
    useDevice("instant,flip=2");
    const std::string two = fileOf(2);

    const auto outcome = sendVerified({two}, 0);

    ASSERT_EQ(outcome.files.size(), 1u);
    EXPECT_TRUE(outcome.files[0].verified) << outcome.files[0].mismatch;
    EXPECT_EQ(outcome.mismatchCount(), 0u);
    EXPECT_TRUE(frontEnd.boxes.empty()) << testing::PrintToString(frontEnd.boxes);
    EXPECT_EQ(frontEnd.statuses.back(), sendTexts::verified(two, 2));
    EXPECT_NE(std::find(frontEnd.statuses.begin(), frontEnd.statuses.end(),
                        sendTexts::readingBackAgain(two, 2, 2)),
              frontEnd.statuses.end());
}

// A slot that does not hold what was sent, or cannot be read back, is said
// with the file and the slot; the file still counts as sent.
TEST_F(SendVerify, ASlotThatHoldsSomethingElseIsReported) {
    struct Case {
        const char* options;
        std::string mismatchStart;
        std::string mismatchEnd;
    };
    const std::string one = fileOf(1);
    const Case cases[] = {
        {"instant,bad-store=5", sendTexts::notAsSent(one, 5, "at byte "), ": the data"},
        {"instant,silent=5", sendTexts::notReadBack(one, 5, sendTexts::kNoResponse), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        device.reset();
        useDevice(c.options);
        frontEnd.boxes.clear();

        const auto outcome = sendVerified({one, fileOf(3)}, 5);

        ASSERT_EQ(outcome.files.size(), 2u);
        EXPECT_TRUE(outcome.files[0].sent);
        EXPECT_FALSE(outcome.files[0].verified);
        EXPECT_EQ(outcome.mismatchCount(), 2u);
        const std::string& mismatch = outcome.files[0].mismatch;
        EXPECT_TRUE(mismatch.starts_with(c.mismatchStart) && mismatch.ends_with(c.mismatchEnd))
            << mismatch;
        ASSERT_EQ(frontEnd.boxes.size(), 2u);
        EXPECT_EQ(frontEnd.boxes[0], "Error: " + mismatch);
    }
}

}  // namespace
}  // namespace kelvara::test
