// What a retrieval run takes from whoever starts it, as one value: the
// dialog's four fields (the command line's options stand in for them), the
// verify setting, and a list of programs in place of the range. Each front
// end's store() fills it and the run reads it; kRunFields says, for each
// field, where it is typed and what it accepts, so that the dialog's data
// exchange, the command line and the tests' front end move every field
// alike. A new field is a member and a row here, its control in the
// dialog's template (res/), its option's row in the command line's table
// (app/cli/retrieve_options.h), and what the run does with it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "res/resource.h"
#include "retrieval/field_limits.h"

namespace kelvara::retrieval {

struct RunInputs {
    std::uint32_t startProgram = kInitialStartProgram;
    std::uint32_t endProgram = kInitialEndProgram;
    std::uint32_t saveAsProgram = kInitialSaveAsProgram;
    // Used as typed as the front part of every file name; empty is the
    // current folder.
    std::string destDir;
    // Every program read twice and saved only when both answers agree
    // (exchange/program_reader.h). Not a field: the dialog's window menu, the
    // command line's --verify.
    bool verifyEachProgram = false;
    // The programs to read, in increasing order, in place of the range from
    // the start to the end (the command line's --programs, the dialog's Retry
    // Not Saved); empty: the range. Not a field either.
    std::vector<std::uint16_t> programs;

    // The last program the run will ask for, as things stand.
    std::uint32_t lastProgram() const { return programs.empty() ? endProgram : programs.back(); }
};

// One field of the run: a number judged against its range, or a text taken
// as typed (exactly one of `number` and `text` is set).
struct RunField {
    int control;              // the dialog's edit field (res/resource.h)
    std::string_view option;  // the command line's long option for it, without "--"
    std::uint32_t RunInputs::*number;
    FieldRange range;
    std::string RunInputs::*text;
};

// In the order of the dialog's data exchange: only the first field rejected
// in a store is reported, the later ones stay untouched.
inline constexpr std::array<RunField, 4> kRunFields{{
    {IDC_START_PROGRAM, "start", &RunInputs::startProgram, kProgramRange, nullptr},
    {IDC_END_PROGRAM, "end", &RunInputs::endProgram, kProgramRange, nullptr},
    {IDC_SAVE_AS_PROGRAM, "save-as", &RunInputs::saveAsProgram, kSaveAsRange, nullptr},
    {IDC_DEST_DIR, "dest", nullptr, {}, &RunInputs::destDir},
}};

// Stores the text typed for `field` into `inputs` as the dialog's data
// exchange does: nullopt when it passes, else the prompt the dialog shows
// ("Please enter a positive integer.", "Please enter an integer between 1
// and 200."). A number out of range stays stored; a text that is no number
// leaves the member as it was.
std::optional<std::string> storeField(RunInputs& inputs, const RunField& field,
                                      std::string_view typed);

// The field's text as a show writes it: a number in decimal, a text as it is.
std::string fieldText(const RunInputs& inputs, const RunField& field);

}  // namespace kelvara::retrieval
