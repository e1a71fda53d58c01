// Where the JACK driver cuts a long message into events: never before a
// status byte, which the receiver would take for a message of its own.
#include <gtest/gtest.h>

#include <vector>

#include "platform/midi/drivers/jack/jack_chunks.h"

namespace kelvara::midi::jack {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One call of nextCut. The cut is a length counted from "from", not an index: with from 2 and two
// bytes left, it is 2.
struct CutCase {
    // Becomes part of the test's name, so it holds only letters, digits and underscores.
    const char* what;
    Bytes bytes;
    std::size_t from;
    std::size_t most;
    std::size_t cut;
};

class NextCut : public testing::TestWithParam<CutCase> {};

TEST_P(NextCut, LeavesADataByteFirstForTheNextEvent) {
    const auto& c = GetParam();
    EXPECT_EQ(nextCut(c.bytes, c.from, c.most), c.cut);
}

// Moving back over several: with most 4, indexes 4, 3 and 2 hold F8, FE and F8, so the cut falls
// to 1, before the first of them. In the window of status bytes alone that would end at 0 and
// never advance, so the full 3 is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextCut,
    testing::Values(
        CutCase{"all_that_is_left_fits", {0xF0, 1, 2, 0xF7}, 0, 4, 4},
        CutCase{"the_rest_fits", {0xF0, 1, 2, 0xF7}, 2, 2, 2},
        CutCase{"nothing_left", {0xF0, 0xF7}, 2, 8, 0},
        CutCase{"cut_at_most_before_a_data_byte", {0xF0, 1, 2, 3, 0xF7}, 0, 2, 2},
        CutCase{"cut_moves_back_before_a_status_byte", {0xF0, 1, 2, 0xF8, 3, 0xF7}, 0, 3, 2},
        CutCase{"cut_moves_back_over_several", {0xF0, 1, 0xF8, 0xFE, 0xF8, 3, 0xF7}, 0, 4, 1},
        CutCase{"window_of_status_bytes_only_moves_on", {0xF0, 0xF8, 0xF8, 0xF8, 1}, 0, 3, 3},
        CutCase{"the_final_F7_never_starts_an_event", {0xF0, 1, 2, 0xF7}, 0, 3, 2}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(NextCut, CutsAMessageIntoEventsOfAtMostTheChunkThatTogetherAreTheMessage) {
    Bytes message(70000, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    message[8192] = 0xF8;  // a real-time byte where the first cut would go
    Bytes joined;
    for (std::size_t at = 0; at < message.size();) {
        const std::size_t length = nextCut(message, at, kChunkBytes);
        // A length of 0 would leave "at" in place and loop forever.
        ASSERT_GT(length, 0u);
        ASSERT_LE(length, kChunkBytes);
        // The first event rightly starts with F0, so the check begins with the second.
        if (at > 0) {
            EXPECT_LT(message[at], 0x80) << "at " << at;
        }
        joined.insert(joined.end(), message.begin() + static_cast<std::ptrdiff_t>(at),
                      message.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    EXPECT_EQ(joined, message);
}

}  // namespace
}  // namespace kelvara::midi::jack
