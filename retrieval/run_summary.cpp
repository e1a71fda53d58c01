/*
 * Turns what a run left behind, its counts and lists, into one line of text. Both summaries
 * rebuild the programs asked for from the inputs and use counts as positions in that list, which
 * works because the programs are taken in order. The inputs must therefore still be those the run
 * used, or the wrong numbers would be named. A run that asked for nothing gives an empty line.
 */
#include "retrieval/run_summary.h"

#include "retrieval/number_list.h"
#include "retrieval/run_texts.h"

namespace kelvara::retrieval {
namespace {

// The programs the run asked for, in order: its list, or the range from the
// start for as many as were asked.
std::vector<std::uint16_t> programsAsked(const RunOutcome& outcome, const RunInputs& inputs) {
    if (!inputs.programs.empty()) {
        return inputs.programs;
    }
    // Counted from what was asked, not from the end program: start 5 with 3 asked gives 5, 6, 7.
    std::vector<std::uint16_t> programs;
    for (std::uint32_t index = 0; index < outcome.programsAsked; ++index) {
        programs.push_back(static_cast<std::uint16_t>(inputs.startProgram + index));
    }
    return programs;
}

std::vector<std::uint16_t> numbersOf(const std::vector<NotSavedProgram>& programs) {
    std::vector<std::uint16_t> numbers;
    for (const NotSavedProgram& program : programs) {
        numbers.push_back(program.program);
    }
    return numbers;
}

}  // namespace

std::vector<NotSavedProgram> notSavedPrograms(const RunOutcome& outcome, const RunInputs& inputs) {
    using Ending = RunOutcome::Ending;
    std::vector<NotSavedProgram> programs;
    // The reasons pair with the numbers by index; where the list of reasons is shorter, the
    // program is still named, with an empty reason.
    for (std::size_t index = 0; index < outcome.notSaved.size(); ++index) {
        programs.push_back({outcome.notSaved[index], index < outcome.whyNotSaved.size()
                                                         ? outcome.whyNotSaved[index]
                                                         : std::string()});
    }
    // A failed write or allocation ends the run in the middle of a program.
    const std::vector<std::uint16_t> asked = programsAsked(outcome, inputs);
    // The position of the program in hand: after 3 saved and 1 not saved it is 4, the fifth asked.
    // Once all were handled it equals the list's size, and the check below adds nothing.
    const std::size_t next = outcome.programsSaved + outcome.programsNotSaved();
    if ((outcome.ending == Ending::FileError || outcome.ending == Ending::OutOfMemory) &&
        next < asked.size()) {
        programs.push_back({asked[next], texts::ofProgram(asked[next], outcome.failure)});
    }
    return programs;
}

std::string retrievalSummary(const RunOutcome& outcome, const RunInputs& inputs) {
    if (outcome.programsAsked == 0) {
        return {};
    }
    // The run takes the programs in order: every one before the first not
    // handled was either saved or not, the rest it never reached.
    const std::vector<NotSavedProgram> notSaved = notSavedPrograms(outcome, inputs);
    const std::vector<std::uint16_t> asked = programsAsked(outcome, inputs);
    std::vector<std::uint16_t> notReached;
    // The list counted here includes a program in hand when the run failed, so that one is not
    // named a second time as not reached. Programs 1 to 6 with 3 saved and a file error on 4 start
    // at index 4: 5 and 6.
    for (std::size_t index = outcome.programsSaved + notSaved.size(); index < asked.size();
         ++index) {
        notReached.push_back(asked[index]);
    }

    std::string line = "saved " + std::to_string(outcome.programsSaved) + " of " +
                       std::to_string(outcome.programsAsked) +
                       (outcome.programsAsked == 1 ? " program" : " programs");
    if (!notSaved.empty()) {
        line += "; not saved: " + numberList(numbersOf(notSaved));
        if (!outcome.lost.empty()) {
            line += " (MIDI data lost: " + numberList(outcome.lost) + ")";
        }
    }
    if (!notReached.empty()) {
        line += "; not reached: " + numberList(notReached);
    }
    return line;
}

std::string comparisonSummary(const RunOutcome& outcome, const RunInputs& inputs) {
    if (outcome.programsAsked == 0) {
        return {};
    }
    const std::vector<std::uint16_t> asked = programsAsked(outcome, inputs);
    std::vector<std::uint16_t> notReached;
    // Handled programs fill the front of the list: 4 handled of programs 1 to 6 leave 5 and 6.
    for (std::size_t index = outcome.programsHandled(); index < asked.size(); ++index) {
        notReached.push_back(asked[index]);
    }
    std::string line = "compared " + std::to_string(outcome.programsAsked) +
                       (outcome.programsAsked == 1 ? " program: " : " programs: ") +
                       std::to_string(outcome.programsSame) + " the same";
    // An empty list adds no part, so the line can end at "the same"; the order of the calls is the
    // order of the parts.
    const auto add = [&](const char* what, const std::vector<std::uint16_t>& programs) {
        if (!programs.empty()) {
            line += std::string("; ") + what + ": " + numberList(programs);
        }
    };
    add("differ", outcome.differ);
    add("no file", outcome.withoutFile);
    add("bad file", outcome.badFile);
    add("not read", outcome.notSaved);
    add("not reached", notReached);
    return line;
}

}  // namespace kelvara::retrieval
