// kelvara-bench-compare: kelvara-retrieve against the floor (the plainest
// retrieval, kelvara-bench-floor), run in turn against the same simulated
// device at cable speed: their wall times, the ratio pair by pair, each over
// the time that cannot be saved (the wire time and the one-second flush),
// and a table of where each program's time goes.
//
// usage: kelvara-bench-compare [--events FILE] [--foreign PREFIX]...
//            --range START-END [--pace TEXT] kelvara=DIR floor=DIR
//            [kelvara=DIR floor=DIR ...] [--range ...]
// FILE: kelvara-bench-jack-watch's record of the JACK server, for the phases
// of opening and closing the ports; --foreign names the JACK clients that are
// not the runs' own (the simulated device, the watcher); --pace says how fast
// the device answered in the range's runs (by default "at cable speed") and
// anything else that was particular to them (a slow destination). The n-th
// kelvara run pairs with the n-th floor run. Exit status 1 when a run did not save
// every program of its range.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "bench/jack_events.h"
#include "bench/program_wire.h"
#include "bench/run_phases.h"
#include "bench/run_record.h"
#include "bench/text_table.h"
#include "bench/timeline.h"

namespace kelvara::bench {
namespace {

constexpr double kFlushSeconds = 1.0;  // input must be quiet this long before the first request

// The timeline is worked out from the record, and the phases from both, so a Run has to be filled
// in that order.
struct Run {
    RunRecord record;
    Timeline timeline;
    RunPhases phases;
};

// Both ends count: 1 to 20 is 20 programs. The command line is refused unless 1 <= start <= end,
// so end - start + 1, a divisor in many rows, is at least 1. Each list of runs is parallel to its
// list of directories, and the n-th entries of the two programs make a pair.
struct Range {
    int start = 0;
    int end = 0;
    std::string pace = "at cable speed";  // --pace
    std::vector<Run> kelvara;
    std::vector<Run> floor;
    std::vector<std::string> kelvaraDirs;
    std::vector<std::string> floorDirs;
};

// The pattern must take exactly one double. The result is cut at 63 characters, which the short
// patterns used here do not come near for ordinary figures.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Takes seconds like every other time here and scales only for printing: 0.0123 gives "12.3 ms". A
// missing value prints as "-".
std::string ms(std::optional<double> seconds) {
    return seconds ? format("%.1f ms", *seconds * 1000) : "-";
}

std::string s(std::optional<double> seconds) {
    return seconds ? format("%.3f s", *seconds) : "-";
}

// Gives 0 for an empty list, which would read as a measured figure; the callers therefore test for
// emptiness first and print "-" or leave the row out.
double mean(const std::vector<double>& values) {
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

// Takes a copy, because sorting reorders it. With an even count the two middle values are
// averaged: for {1, 2, 3, 10} middle is 2 and the result is (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The mean over the runs of what f gives; empty when a run gives nothing.
template <typename F>
std::optional<double> meanOver(const std::vector<Run>& runs, F f) {
    std::vector<double> values;
    for (const Run& run : runs) {
        // One run without the value empties the whole figure, so a printed mean always covers all
        // the runs of its column.
        const std::optional<double> v = f(run);
        if (!v)
            return std::nullopt;
        values.push_back(*v);
    }
    if (values.empty())
        return std::nullopt;
    return mean(values);
}

// f over every program of every run, where it gives a value.
template <typename F>
std::vector<double> programValues(const std::vector<Run>& runs, F f) {
    // Unlike meanOver, this skips what is missing, so the lists of the two programs can differ in
    // length and must not be matched up by index.
    std::vector<double> values;
    for (const Run& run : runs) {
        for (const ProgramTiming& p : run.timeline.programs) {
            if (const std::optional<double> v = f(phasesOf(p)))
                values.push_back(*v);
        }
    }
    return values;
}

// The record's count of all bytes on the cable is preferred, as it takes in repeated exchanges
// too; without one, the wire time worked out for the programs stands in.
double wireOf(const Run& run) {
    return run.record.cable ? wireSeconds(run.record.cable->total()) : run.phases.programsWire;
}

// Both conditions are needed: a run can end with status 0 and still have saved fewer programs than
// the range holds, 19 of 1 to 20 for instance.
bool savedAll(const Run& run, const Range& range) {
    return run.record.usage.exitStatus == 0 &&
           static_cast<int>(run.timeline.savedCount()) == range.end - range.start + 1;
}

// The pairs in which both runs saved every program: a run that lost a
// message waited seconds for it, and its times say nothing about the
// program. All pairs, with a note, when no pair is whole.
Range wholePairs(const Range& all, std::string* note) {
    // Runs and directories are copied together, so that an index still names the same run in all
    // four lists after some pairs have gone. Runs beyond the shorter list have no partner and are
    // not looked at.
    Range whole{all.start, all.end, all.pace, {}, {}, {}, {}};
    std::string leftOut;
    const std::size_t pairs = std::min(all.kelvara.size(), all.floor.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        if (savedAll(all.kelvara[i], all) && savedAll(all.floor[i], all)) {
            whole.kelvara.push_back(all.kelvara[i]);
            whole.floor.push_back(all.floor[i]);
            whole.kelvaraDirs.push_back(all.kelvaraDirs[i]);
            whole.floorDirs.push_back(all.floorDirs[i]);
        } else {
            // Pairs are numbered from 1 for the reader: if those at indexes 1 and 2 fail, the note
            // says "2, 3".
            leftOut += (leftOut.empty() ? "" : ", ") + std::to_string(i + 1);
        }
    }
    if (leftOut.empty())
        return whole;
    // An empty selection would leave the table without figures, so everything comes back, runs
    // without a partner included, and the note warns of it.
    if (whole.kelvara.empty()) {
        *note = "No pair saved every program: the figures are from all runs and say little.\n";
        return all;
    }
    *note = "Left out of the figures: pair " + leftOut +
            ", in which a run did not save every program.\n";
    return whole;
}

// The last two parts of a run's directory ("1-20/floor-2").
std::string runName(const std::string& dir) {
    // For "out/1-20/floor-2" the last slash is at 8 and the one before it at 3, which leaves
    // "1-20/floor-2". The test for 0 keeps last - 1 from wrapping round to npos, which would
    // search the whole string again. With fewer than two slashes the path is returned as it is.
    const auto last = dir.find_last_of('/');
    const auto before = last == std::string::npos || last == 0 ? std::string::npos
                                                               : dir.find_last_of('/', last - 1);
    return before == std::string::npos ? dir : dir.substr(before + 1);
}

// Two sets of runs are in use below: the table's figures come from `range`, the whole pairs, while
// the heading's count of pairs and the lists of failures and xruns come from `all`. A run left out
// of the figures is thus still reported under the table.
std::string rangeText(const Range& all) {
    std::string note;
    const Range range = wholePairs(all, &note);
    const std::size_t pairs = std::min(range.kelvara.size(), range.floor.size());
    Table table({"kelvara-retrieve", "floor", "difference"});
    // A row of seconds: both means and their difference.
    auto timeRow = [&](const std::string& measure, auto f, auto unit) {
        const std::optional<double> k = meanOver(range.kelvara, f);
        const std::optional<double> b = meanOver(range.floor, f);
        // The difference is kelvara-retrieve minus the floor, so a positive one means that
        // kelvara-retrieve took longer. It needs both means and is "-" when either is missing.
        const std::optional<double> d = k && b ? std::optional<double>(*k - *b) : std::nullopt;
        table.row(measure, {unit(k), unit(b), unit(d)});
    };
    // `pick` draws one optional value from a program's phases and `reduce` turns the collected
    // list into one figure. The programs of all runs go into one list, so each program weighs the
    // same.
    auto programRow = [&](const std::string& measure, auto pick, auto reduce) {
        const std::vector<double> k = programValues(range.kelvara, pick);
        const std::vector<double> b = programValues(range.floor, pick);
        auto cell = [&](const std::vector<double>& v) {
            return v.empty() ? std::string("-") : ms(reduce(v));
        };
        // This subtracts the two reduced figures; it does not reduce differences program by
        // program. For the maximum, 5 ms against 3 ms shows 2 ms, even if the two come from
        // different programs.
        const std::string d = k.empty() || b.empty() ? "-" : ms(reduce(k) - reduce(b));
        table.row(measure, {cell(k), cell(b), d});
    };
    // The total counts what was asked for: three runs of programs 1 to 20 give "of 60".
    auto saved = [&](const std::vector<Run>& runs) {
        std::size_t count = 0;
        for (const Run& run : runs) count += run.timeline.savedCount();
        return std::to_string(count) + " of " +
               std::to_string(runs.size() * static_cast<std::size_t>(range.end - range.start + 1));
    };

    table.row("programs saved in these runs", {saved(range.kelvara), saved(range.floor), ""});
    timeRow(
        "wall time, mean of the runs", [](const Run& r) { return std::optional(r.phases.wall); },
        s);
    auto extreme = [](const std::vector<Run>& runs) {
        std::vector<double> walls;
        for (const Run& r : runs) walls.push_back(r.phases.wall);
        // minmax_element returns the end iterator for an empty list, which must not be
        // dereferenced.
        if (walls.empty())
            return std::string("-");
        const auto [low, high] = std::minmax_element(walls.begin(), walls.end());
        return format("%.3f", *low) + " / " + format("%.3f s", *high);
    };
    table.row("  min / max", {extreme(range.kelvara), extreme(range.floor), ""});
    timeRow(
        "wire time (all bytes both ways / 3,125 per s)",
        [](const Run& r) { return std::optional(wireOf(r)); }, s);
    timeRow(
        "wire time + flush (1 s): what no program can save",
        [](const Run& r) { return std::optional(wireOf(r) + kFlushSeconds); }, s);
    // Each run is divided by its own limit before averaging: a wall time of 21 s with 19 s on the
    // wire gives 21 / (19 + 1) = 1.05. The added second also keeps the divisor above zero.
    auto overFloorTime = [](const std::vector<Run>& runs) {
        std::vector<double> ratios;
        for (const Run& r : runs) ratios.push_back(r.phases.wall / (wireOf(r) + kFlushSeconds));
        return ratios.empty() ? std::string("-") : format("%.4f", mean(ratios));
    };
    table.row("wall / (wire + flush), mean of the runs",
              {overFloorTime(range.kelvara), overFloorTime(range.floor), ""});
    // The mean is of the ratios, not a ratio of the means, so a disturbance that slows both runs
    // of a pair alike largely cancels out. Pairs of 22 s / 20 s and 18 s / 20 s give 1.1 and 0.9,
    // and a mean of 1.0.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < pairs; ++i) {
        ratios.push_back(range.kelvara[i].phases.wall / range.floor[i].phases.wall);
    }
    if (!ratios.empty()) {
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        table.row("kelvara-retrieve / floor, mean of the pairs",
                  {format("%.4f", mean(ratios)), "", ""});
        table.row("  pair by pair: min / max",
                  {format("%.4f", *low) + " / " + format("%.4f", *high), "", ""});
    }
    // A run whose record has no xrun count adds 0, so a 0 in this row can also mean that none was
    // recorded.
    auto xruns = [](const std::vector<Run>& runs) {
        long total = 0;
        for (const Run& r : runs) total += r.record.jackXruns.value_or(0);
        return std::to_string(total);
    };
    table.row("JACK xruns in these runs (can lose data)",
              {xruns(range.kelvara), xruns(range.floor), ""});
    auto count = [](const std::vector<Run>& runs, auto f) {
        long total = 0;
        for (const Run& r : runs) total += f(r);
        return std::to_string(total);
    };
    // The cast settles the lambda's type as long, the type in which `count` adds up.
    const auto retries = [](const Run& r) { return static_cast<long>(r.timeline.retries()); };
    const auto damaged = [](const Run& r) { return r.record.filesDiffering; };
    table.row("programs asked for again (MIDI data lost)",
              {count(range.kelvara, retries), count(range.floor, retries), ""});
    table.row("files saved damaged (not the device's program)",
              {count(range.kelvara, damaged), count(range.floor, damaged), ""});
    // Like with like: a run that lost data asked for the program again,
    // where the floor saved what it got; without the attempts thrown away
    // both make the same exchanges.
    const auto kept = [](const Run& r) { return r.phases.wall - r.timeline.retriedSeconds(); };
    timeRow(
        "wall time less the attempts thrown away",
        [&](const Run& r) { return std::optional(kept(r)); }, s);
    // The divisor uses programsWire rather than wireOf: the cable's total includes the bytes of
    // attempts thrown away, whose time `kept` has already taken off the wall time.
    auto keptOverLimit = [&](const std::vector<Run>& runs) {
        std::vector<double> values;
        // The wire time of one exchange a program, as a run without a loss makes.
        for (const Run& r : runs)
            values.push_back(kept(r) / (r.phases.programsWire + kFlushSeconds));
        return values.empty() ? std::string("-") : format("%.4f", mean(values));
    };
    table.row("  over (wire + flush), mean of the runs",
              {keptOverLimit(range.kelvara), keptOverLimit(range.floor), ""});
    // Same pairing by index as the plain ratio above, with the time of repeated attempts taken off
    // both sides before dividing.
    std::vector<double> keptRatios;
    for (std::size_t i = 0; i < pairs; ++i)
        keptRatios.push_back(kept(range.kelvara[i]) / kept(range.floor[i]));
    if (!keptRatios.empty()) {
        const auto [low, high] = std::minmax_element(keptRatios.begin(), keptRatios.end());
        table.row("  kelvara-retrieve / floor, mean of the pairs",
                  {format("%.4f", mean(keptRatios)) + " (" + format("%.4f", *low) + " / " +
                       format("%.4f", *high) + ")",
                   "", ""});
    }
    timeRow(
        "CPU time (user + sys), mean of the runs",
        [](const Run& r) { return std::optional(r.record.usage.cpuSeconds()); }, s);
    // Divides by the number of programs asked for, not the number saved: 0.4 s of CPU time over
    // programs 1 to 20 is 20 ms each. When no pair is whole, the figure of a run that saved fewer
    // is divided by the same number.
    timeRow(
        "  per program",
        [&](const Run& r) {
            return std::optional(r.record.usage.cpuSeconds() / (range.end - range.start + 1));
        },
        ms);
    // Most of it is the JACK clients' threads, woken every cycle whether
    // data comes or not: it grows with the run's length, so a run that
    // asked for programs again is brought to the length of one that did not.
    timeRow(
        "  per program, less the attempts thrown away (pro rata)",
        [&](const Run& r) {
            // The CPU time is scaled by the share of the wall time that was kept: 0.5 s of CPU in
            // a 25 s run with 20 s kept counts as 0.4 s, which is 20 ms for each of 20 programs.
            return std::optional(r.record.usage.cpuSeconds() * kept(r) / r.phases.wall /
                                 (range.end - range.start + 1));
        },
        ms);
    // CPU a program, pair by pair: the figure the goal is set in.
    std::vector<double> cpuRatios;
    for (std::size_t i = 0; i < pairs; ++i) {
        const double floorCpu = range.floor[i].record.usage.cpuSeconds();
        // A floor run whose CPU time was measured as 0 would make the ratio infinite, so its pair
        // is passed over; the mean and the extremes then cover fewer pairs than the rows above.
        if (floorCpu > 0)
            cpuRatios.push_back(range.kelvara[i].record.usage.cpuSeconds() / floorCpu);
    }
    if (!cpuRatios.empty()) {
        const auto [low, high] = std::minmax_element(cpuRatios.begin(), cpuRatios.end());
        table.row("  CPU kelvara-retrieve / floor, mean of the pairs",
                  {format("%.3f", mean(cpuRatios)) + " (" + format("%.3f", *low) + " / " +
                       format("%.3f", *high) + ")",
                   "", ""});
    }
    // The counts are optional: if one run lacks its count, meanOver gives nothing and the cell
    // shows "-" rather than a mean over the others.
    auto switches = [&](const std::vector<Run>& runs, auto pick) {
        const std::optional<double> perProgram = meanOver(runs, [&](const Run& r) {
            const std::optional<long> n = pick(r.record.usage);
            return n ? std::optional(static_cast<double>(*n) / (range.end - range.start + 1))
                     : std::nullopt;
        });
        return perProgram ? format("%.1f", *perProgram) : std::string("-");
    };
    const auto voluntary = [](const Usage& u) { return u.voluntarySwitches; };
    const auto involuntary = [](const Usage& u) { return u.involuntarySwitches; };
    table.row("context switches per program: waits",
              {switches(range.kelvara, voluntary), switches(range.floor, voluntary), ""});
    table.row("  preemptions",
              {switches(range.kelvara, involuntary), switches(range.floor, involuntary), ""});
    // A peak is not averaged: the largest over the runs is what the program can need. The record
    // holds KiB, hence the division by 1024.
    auto rss = [](const std::vector<Run>& runs) {
        long most = 0;
        for (const Run& r : runs) most = std::max(most, r.record.usage.peakRssKb);
        return runs.empty() ? std::string("-")
                            : format("%.1f MiB", static_cast<double>(most) / 1024);
    };
    table.row("peak RSS, largest of the runs", {rss(range.kelvara), rss(range.floor), ""});

    table.gap();
    table.row("where the wall time goes (mean of the runs):", {});
    timeRow(
        "  process start to its first JACK client",
        [](const Run& r) { return r.phases.toFirstClient; }, ms);
    timeRow(
        "  opening the ports, to \"Flushing input buffer...\"",
        [](const Run& r) { return r.phases.openingPorts; }, ms);
    timeRow(
        "    of which after the last connection was made",
        [](const Run& r) { return r.phases.afterLastConnection; }, ms);
    timeRow(
        "  the flush (ends after 1000 ms without input)",
        [](const Run& r) { return std::optional(r.phases.flush); }, ms);
    timeRow(
        "  the programs, first request to last status",
        [](const Run& r) { return std::optional(r.phases.programs); }, ms);
    timeRow(
        "    of which wire time of their bytes",
        [](const Run& r) { return std::optional(r.phases.programsWire); }, ms);
    timeRow(
        "  closing, last status to its last JACK client gone",
        [](const Run& r) { return r.phases.closing; }, ms);
    timeRow(
        "  process exit, to the process reaped", [](const Run& r) { return r.phases.exit; }, ms);
    // Prints the measured wall time itself, not a sum of the rows above. The "of which" rows are
    // parts of the row they stand under and must not be added in when checking the sum.
    timeRow(
        "  = wall time", [](const Run& r) { return std::optional(r.phases.wall); }, ms);
    table.row("per program beyond its wire time (every program's last attempt):", {});
    // programValues expects an optional from its picker, so a value that is always there is
    // wrapped.
    auto beyond = [](const ProgramPhases& p) { return std::optional(p.beyondWire); };
    programRow("  mean", beyond, mean);
    programRow("  median", beyond, median);
    // Dereferencing max_element needs a list with something in it; programRow calls its reducer
    // only after checking that.
    programRow("  max", beyond,
               [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
    programRow(
        "  of the mean: request to dump in, beyond its wire",
        [](const ProgramPhases& p) { return p.toDump; }, mean);
    programRow(
        "               dump in to last block in, beyond its wire",
        [](const ProgramPhases& p) { return p.toPacket; }, mean);
    programRow(
        "               file write (\"Writing...\" to \"saved\"; next request out meanwhile)",
        [](const ProgramPhases& p) { return p.fileWrite; }, mean);
    programRow(
        "               saved to the next request", [](const ProgramPhases& p) { return p.toNext; },
        mean);

    // The number of pairs is taken before any are left out, so it can be larger than the number
    // the figures rest on; the note under the table tells the difference.
    std::string text = "kelvara-retrieve against the floor, programs " +
                       std::to_string(range.start) + " to " + std::to_string(range.end) + ": " +
                       std::to_string(std::min(all.kelvara.size(), all.floor.size())) +
                       " pair(s) of runs, in turn, through JACK against gsp2101-sim " + range.pace +
                       "\n\n";
    text += table.str();
    if (!note.empty())
        text += "\n" + note;
    const int wanted = range.end - range.start + 1;
    auto failures = [&](const std::vector<Run>& runs, const std::vector<std::string>& dirs) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const Run& r = runs[i];
            if (!savedAll(r, all)) {
                text += "FAILED (" + runName(dirs[i]) + "): exit status " +
                        std::to_string(r.record.usage.exitStatus) + ", " +
                        std::to_string(r.timeline.savedCount()) + " of " + std::to_string(wanted) +
                        " programs saved.\n";
            }
        }
    };
    // Called with the unfiltered lists, since wholePairs has removed just the runs that are to be
    // named here, unless no pair was whole.
    failures(all.kelvara, all.kelvaraDirs);
    failures(all.floor, all.floorDirs);
    std::string busy;
    // Names only the runs with at least one missed cycle, as in "1-20/floor-2 3" for three of
    // them.
    auto listXruns = [&](const std::vector<Run>& runs, const std::vector<std::string>& dirs) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (const long n = runs[i].record.jackXruns.value_or(0); n > 0) {
                busy += (busy.empty() ? "" : ", ") + runName(dirs[i]) + " " + std::to_string(n);
            }
        }
    };
    listXruns(all.kelvara, all.kelvaraDirs);
    listXruns(all.floor, all.floorDirs);
    if (!busy.empty()) {
        text += "JACK cycles missed (xruns): " + busy +
                ". The machine was busy: a missed cycle can lose MIDI data.\n";
    }
    return text;
}

// Stricter than the table, which also prints for lists of unequal length: a range without runs, or
// with a run that lacks its partner, is not complete even if every run saved its programs.
bool complete(const Range& range) {
    auto ok = [&](const Run& r) { return savedAll(r, range); };
    return !range.kelvara.empty() && range.kelvara.size() == range.floor.size() &&
           std::all_of(range.kelvara.begin(), range.kelvara.end(), ok) &&
           std::all_of(range.floor.begin(), range.floor.end(), ok);
}

// Returns the exit status so that main can return the call itself; 2 keeps a bad call apart from
// 1, a run that did not save its programs.
int usage() {
    std::cerr << "usage: kelvara-bench-compare [--events FILE] [--foreign PREFIX]...\n"
                 "           --range START-END [--pace TEXT] kelvara=DIR floor=DIR [...]\n"
                 "           [--range ...]\n";
    return 2;
}

}  // namespace
}  // namespace kelvara::bench

int main(int argc, char** argv) {
    using namespace kelvara::bench;
    std::string eventsPath;
    std::vector<std::string> foreign;
    std::vector<Range> ranges;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that stands last, without its value, matches no branch below and ends in
        // usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--events" && hasValue) {
            eventsPath = argv[++i];
        } else if (arg == "--foreign" && hasValue) {
            foreign.emplace_back(argv[++i]);
        } else if (arg == "--range" && hasValue) {
            Range range;
            if (std::sscanf(argv[++i], "%d-%d", &range.start, &range.end) != 2 || range.start < 1 ||
                range.end < range.start) {
                return usage();
            }
            ranges.push_back(range);
        } else if (arg == "--pace" && hasValue && !ranges.empty()) {
            // The arguments depend on their order: the pace and the directories belong to the
            // latest --range, and before the first one they are refused.
            ranges.back().pace = argv[++i];
        } else if (!ranges.empty() && arg.starts_with("kelvara=")) {
            ranges.back().kelvaraDirs.push_back(arg.substr(8));
        } else if (!ranges.empty() && arg.starts_with("floor=")) {
            ranges.back().floorDirs.push_back(arg.substr(6));
        } else {
            return usage();
        }
    }
    if (ranges.empty())
        return usage();

    std::vector<JackEvent> events;
    if (!eventsPath.empty()) {
        std::string error;
        auto read = readJackEvents(eventsPath, &error);
        if (!read) {
            std::cerr << "kelvara-bench-compare: " << error << "\n";
            return 2;
        }
        events = std::move(*read);
    }
    auto load = [&](const std::vector<std::string>& dirs, std::vector<Run>& runs) {
        for (const std::string& dir : dirs) {
            std::string error;
            auto record = readRunRecord(dir, dir, &error);
            if (!record) {
                std::cerr << "kelvara-bench-compare: " << error << "\n";
                return false;
            }
            // The record is moved into the Run first, and the timeline and phases are then worked
            // out from run.record, because the local `record` no longer holds its contents.
            // Without --events the list of events is empty.
            Run run{std::move(*record), {}, {}};
            run.timeline = timelineOf(run.record);
            run.phases =
                phasesOf(run.record, run.timeline, portMomentsOf(events, run.record, foreign));
            runs.push_back(std::move(run));
        }
        return true;
    };
    bool allComplete = true;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        Range& range = ranges[i];
        // Each range is loaded and printed before the next is read, so an unreadable directory in
        // a later range ends the program with 2 after the earlier tables are already out.
        if (!load(range.kelvaraDirs, range.kelvara) || !load(range.floorDirs, range.floor))
            return 2;
        std::cout << (i == 0 ? "" : "\n") << rangeText(range);
        allComplete = allComplete && complete(range);
    }
    if (!eventsPath.empty()) {
        std::cout
            << "\nOpening and closing are read from the JACK server's notifications of clients\n"
               "and connections, seen by a watching client; everything else from the status\n"
               "lines as they arrived and from the process's start and end.\n";
    }
    return allComplete ? 0 : 1;
}
