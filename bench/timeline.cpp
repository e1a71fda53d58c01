#include "bench/timeline.h"

#include <algorithm>
#include <string_view>

namespace kelvara::bench {
namespace {

constexpr std::string_view kRetrieving = "Retrieving data for program #";

bool startsWith(const std::string& text, std::string_view prefix) {
    return std::string_view(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

std::size_t Timeline::savedCount() const {
    return static_cast<std::size_t>(
        std::count_if(programs.begin(), programs.end(),
                      [](const ProgramTiming& p) { return p.saved.has_value(); }));
}

Timeline timelineOf(const RunRecord& run) {
    Timeline timeline;
    for (const TimedLine& line : run.lines) {
        timeline.lastLine = line.at;
        if (line.text == "Flushing input buffer...") {
            timeline.flushStart = line.at;
            continue;
        }
        if (startsWith(line.text, kRetrieving)) {
            if (!timeline.programs.empty())
                timeline.programs.back().end = line.at;
            ProgramTiming program;
            program.number = std::stoi(line.text.substr(kRetrieving.size()));
            program.start = program.end = line.at;
            program.wire = programWire(program.number);
            timeline.programs.push_back(program);
            continue;
        }
        if (timeline.programs.empty())
            continue;
        ProgramTiming& program = timeline.programs.back();
        program.end = line.at;
        if (line.text == "Data returned from MIDI device!") {
            program.dumpIn = line.at;
        } else if (line.text == "Waiting for user algorithm data packet...") {
            program.packetWait = line.at;
        } else if (startsWith(line.text, "Writing program data to file: ")) {
            program.writing = line.at;
        } else if (startsWith(line.text, "Program data saved to ")) {
            program.saved = line.at;
        }
    }
    if (!timeline.programs.empty())
        timeline.programs.back().last = true;
    return timeline;
}

}  // namespace kelvara::bench
