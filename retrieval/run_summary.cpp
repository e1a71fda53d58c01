#include "retrieval/run_summary.h"

#include <vector>

#include "retrieval/number_list.h"

namespace kelvara::retrieval {

std::string retrievalSummary(const RunOutcome& outcome, std::uint32_t startProgram) {
    using Ending = RunOutcome::Ending;
    if (outcome.programsAsked == 0) {
        return {};
    }
    // The run takes the programs in order: every one before `next` was
    // either saved or not, the rest it never reached.
    std::vector<std::uint16_t> notSaved = outcome.notSaved;
    std::uint32_t next = startProgram + outcome.programsSaved + outcome.programsNotSaved();
    const std::uint32_t end = startProgram + outcome.programsAsked;
    // A failed write or allocation ends the run in the middle of a program.
    if ((outcome.ending == Ending::FileError || outcome.ending == Ending::OutOfMemory) &&
        next < end) {
        notSaved.push_back(static_cast<std::uint16_t>(next++));
    }
    std::vector<std::uint16_t> notReached;
    for (std::uint32_t program = next; program < end; ++program) {
        notReached.push_back(static_cast<std::uint16_t>(program));
    }

    std::string line = "saved " + std::to_string(outcome.programsSaved) + " of " +
                       std::to_string(outcome.programsAsked) +
                       (outcome.programsAsked == 1 ? " program" : " programs");
    if (!notSaved.empty()) {
        line += "; not saved: " + numberList(notSaved);
        if (!outcome.lost.empty()) {
            line += " (MIDI data lost: " + numberList(outcome.lost) + ")";
        }
    }
    if (!notReached.empty()) {
        line += "; not reached: " + numberList(notReached);
    }
    return line;
}

std::string comparisonSummary(const RunOutcome& outcome, std::uint32_t startProgram) {
    if (outcome.programsAsked == 0) {
        return {};
    }
    std::vector<std::uint16_t> notReached;
    for (std::uint32_t program = startProgram + outcome.programsHandled();
         program < startProgram + outcome.programsAsked; ++program) {
        notReached.push_back(static_cast<std::uint16_t>(program));
    }
    std::string line = "compared " + std::to_string(outcome.programsAsked) +
                       (outcome.programsAsked == 1 ? " program: " : " programs: ") +
                       std::to_string(outcome.programsSame) + " the same";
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
