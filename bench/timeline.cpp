/*
 * Rebuilds a run's course in one pass over its status lines, which must be in order of arrival. A
 * retrieving line opens a new ProgramTiming and closes the one before it; later lines fill in the
 * newest one. The totals are computed from the finished list on request.
 */
#include "bench/timeline.h"

#include <algorithm>
#include <string_view>

#include "retrieval/run_texts.h"

namespace kelvara::bench {
namespace {

namespace texts = retrieval::texts;

bool startsWith(const std::string& text, std::string_view prefix) {
    // substr stops at the end of a shorter text, which then simply compares unequal.
    return std::string_view(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

std::size_t Timeline::savedCount() const {
    return static_cast<std::size_t>(
        std::count_if(programs.begin(), programs.end(),
                      [](const ProgramTiming& p) { return p.saved.has_value(); }));
}

int Timeline::retries() const {
    int total = 0;
    for (const ProgramTiming& p : programs) total += p.retries;
    return total;
}

double Timeline::retriedSeconds() const {
    double total = 0;
    for (const ProgramTiming& p : programs) total += p.retriedSeconds;
    return total;
}

Timeline timelineOf(const RunRecord& run) {
    Timeline timeline;
    for (const TimedLine& line : run.lines) {
        timeline.lastLine = line.at;
        if (line.text == texts::kFlushing) {
            // The flush line leaves before the end is updated, so it does not lengthen a program.
            timeline.flushStart = line.at;
            continue;
        }
        if (startsWith(line.text, texts::kRetrievingPrefix)) {
            if (!timeline.programs.empty())
                timeline.programs.back().end = line.at;
            ProgramTiming program;
            // stoi throws when no number follows the prefix.
            program.number =
                std::stoi(line.text.substr(std::string_view(texts::kRetrievingPrefix).size()));
            program.start = program.end = line.at;
            // Derived from the program number, not from the run's recorded cable bytes.
            program.wire = programWire(program.number);
            timeline.programs.push_back(program);
            continue;
        }
        if (timeline.programs.empty())
            continue;
        ProgramTiming& program = timeline.programs.back();
        // Moved on by each further line, recognised or not, so the last program ends at its last
        // one.
        program.end = line.at;
        if (line.text == texts::kDataReturned) {
            program.dumpIn = line.at;
        } else if (line.text == texts::kWaitingForPacket) {
            program.packetWait = line.at;
        } else if (startsWith(line.text, texts::kWritingPrefix)) {
            program.writing = line.at;
        } else if (startsWith(line.text, texts::kSavedPrefix)) {
            program.saved = line.at;
        } else if (startsWith(line.text, texts::kRetryingPrefix)) {
            // What came before belongs to an attempt that was thrown away.
            ++program.retries;
            // Assigned, not added, since it is measured from the start: a program begun at 10 s
            // with retries at 12 and 15 s has lost 5 s.
            program.retriedSeconds = line.at - program.start;
            program.dumpIn.reset();
            program.packetWait.reset();
        }
    }
    if (!timeline.programs.empty())
        timeline.programs.back().last = true;
    return timeline;
}

}  // namespace kelvara::bench
