// The verdict on a slot read back after a send, from the answers it gave:
// one as sent is enough, a difference counts once two answers agree on it.
#include "restore/read_back.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/device_files.h"

namespace kelvara::test {
namespace {

using restore::ReadBack;
using restore::SlotReading;
using Result = exchange::ProgramReader::Result;
using Verdict = ReadBack::Verdict;

// Scripted answers stand in for a device, and each case feeds them one by one to restore::readBack
// through a callback. The verdict is checked together with the number of readings taken, so
// stopping too early or too late fails as well. An answer equal to what was sent settles the
// matter at once, even after spoiled ones, while a difference needs two equal answers, not
// necessarily in a row. Three answers that all differ end it undecided, and a failed reading ends
// it with that failure.
TEST(ReadBack, TakesAnswersUntilOneIsAsSentOrTwoAgreeOnADifference) {
    const Bytes sent = sentFor(2);
    // Flipping the lowest bit leaves bit 7 clear, so a data byte stays a valid data byte and only
    // the comparison can notice it.
    const auto changedAt = [&](std::size_t at) {
        Bytes bytes = sent;
        bytes[at] ^= 0x01;
        return bytes;
    };
    // Three separate offsets make the three copies differ from each other as well as from what was
    // sent.
    const Bytes x = changedAt(sent.size() / 2), y = changedAt(20), z = changedAt(30);
    const SlotReading asSent{Result::Complete, sent}, readX{Result::Complete, x},
        readY{Result::Complete, y}, readZ{Result::Complete, z}, silent{Result::NoResponse, {}},
        cut{Result::PacketMissing, {}};
    // The last two members have defaults, so a case gives them only when its verdict uses them.
    struct Case {
        const char* what;
        std::vector<SlotReading> answers;
        Verdict verdict;
        std::size_t differsAt = 0;            // NotAsSent
        Result failure = Result::NoResponse;  // NotRead
    };
    const Case cases[] = {
        {"as sent at once", {asSent}, Verdict::AsSent},
        {"a spoiled answer, then as sent", {readX, asSent}, Verdict::AsSent},
        {"two spoiled answers, then as sent", {readX, readY, asSent}, Verdict::AsSent},
        {"the same difference twice", {readX, readX}, Verdict::NotAsSent, sent.size() / 2},
        {"a spoiled answer, then the stored difference twice",
         {readY, readX, readX},
         Verdict::NotAsSent,
         sent.size() / 2},
        {"the third agrees with the first",
         {readX, readY, readX},
         Verdict::NotAsSent,
         sent.size() / 2},
        {"no two alike", {readX, readY, readZ}, Verdict::AnswersDiffer},
        {"no answer", {silent}, Verdict::NotRead, 0, Result::NoResponse},
        {"a difference, then no answer", {readX, silent}, Verdict::NotRead, 0, Result::NoResponse},
        {"a difference, then no packet",
         {readX, readY, cut},
         Verdict::NotRead,
         0,
         Result::PacketMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned> asked;
        const ReadBack back =
            restore::readBack(device::gsp2101::model(), sent, [&](unsigned reading) {
                // Readings count from 1, hence the subtraction. Asking for more answers than the
                // case lists makes at() throw, which fails the test.
                asked.push_back(reading);
                return c.answers.at(reading - 1);
            });
        EXPECT_EQ(back.verdict, c.verdict);
        EXPECT_EQ(back.readings, c.answers.size());
        std::vector<unsigned> expected;
        for (unsigned n = 1; n <= c.answers.size(); ++n) {
            expected.push_back(n);
        }
        // The numbers must run 1, 2, 3 without a gap or repeat.
        EXPECT_EQ(asked, expected);
        // The offset is checked only for this verdict, as the other cases leave differsAt at its
        // default.
        if (c.verdict == Verdict::NotAsSent) {
            EXPECT_EQ(back.difference.at, c.differsAt);
            EXPECT_EQ(back.difference.what, exchange::ProgramDifference::What::Data);
        }
        if (c.verdict == Verdict::NotRead) {
            EXPECT_EQ(back.failure, c.failure);
        }
    }
}

}  // namespace
}  // namespace kelvara::test
