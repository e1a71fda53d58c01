// What the run says and what its fields accept, pinned to the words and
// numbers users know: every other test names them through the headers, so
// a changed text is caught here, once.
#include <gtest/gtest.h>

#include <string>

#include "retrieval/field_limits.h"
#include "retrieval/run_texts.h"

namespace kelvara::retrieval {
namespace {

// Each row sets a constant, or a function called with a sample argument, beside the full sentence
// expected, so the place of the number or path is checked along with the words: retrieving(7) has
// to end in "#7".
TEST(RunTexts, AreTheKnownWordsLetterForLetter) {
    const struct {
        // Held by value as a std::string, so a row can keep text that a function has just built,
        // and the comparison below is by characters, not by pointer.
        std::string text;
        const char* known;
    } cases[] = {
        {texts::kReady, "Ready."},
        {texts::kFlushing, "Flushing input buffer..."},
        {texts::retrieving(7), "Retrieving data for program #7"},
        {texts::kNoResponse, "No response from MIDI device"},
        {texts::kInvalidData, "Invalid data received."},
        {texts::kDataReturned, "Data returned from MIDI device!"},
        {texts::kWaitingForPacket, "Waiting for user algorithm data packet..."},
        {texts::writing("/tmp/A(1).gsp-2101"), "Writing program data to file: /tmp/A(1).gsp-2101"},
        {texts::saved("/tmp/A(1).gsp-2101"), "Program data saved to /tmp/A(1).gsp-2101"},
        {texts::aborted(12), "Processing aborted by user at program#12"},
        {texts::kRangeReversed, "Start program number must be less than end program number"},
        {texts::kOutputOpenFailed, "Unable to initialize MIDI output driver.  Can't proceed"},
        {texts::kInputOpenFailed, "Unable to initialize MIDI input driver.  Can't proceed"},
        {texts::kPacketMissing, "User alogrithm data not received."},
        {texts::kFileOpenFailed, "Unable to open output file"},
        // This system's own, beyond those.
        {texts::retrying(3), "Retrying program #3: MIDI data lost"},
        {texts::lostNotSaved(3), "Program #3 not saved: MIDI data lost"},
        {texts::kAbortedBeforeAny, "Processing aborted by user before any program was retrieved"},
        {texts::destinationRefused("/tmp/x", "does not exist"),
         "The destination folder /tmp/x does not exist."},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every text that changed.
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, c.known);
    }
}

TEST(FieldLimits, AreTheDialogsRangesAndInitialValues) {
    EXPECT_EQ(kProgramRange.min, 1u);
    EXPECT_EQ(kProgramRange.max, 200u);
    // Zero is accepted here but lies outside kProgramRange, which starts at 1.
    EXPECT_EQ(kSaveAsRange.min, 0u);
    EXPECT_EQ(kSaveAsRange.max, 200u);
    // Start and end both begin at 1, a valid range that holds program 1 alone.
    EXPECT_EQ(kInitialStartProgram, 1u);
    EXPECT_EQ(kInitialEndProgram, 1u);
    // This initial value is the lower bound itself: raising kSaveAsRange.min to 1 would leave it
    // out of range.
    EXPECT_EQ(kInitialSaveAsProgram, 0u);
}

}  // namespace
}  // namespace kelvara::retrieval
