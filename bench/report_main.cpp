// kelvara-bench-report: turns the benchmark's runs into its table
// (results.txt) and its chart (time-per-program.svg).
//
// usage: kelvara-bench-report --start N --end N --out DIR [--context TEXT]
//            --run cable=DIR [--run jack-instant=DIR] [--run in-process=DIR]
// cable: through JACK against gsp2101-sim at cable speed (the chart's run);
// jack-instant: the same with the simulated device instant; in-process: the
// in-process simulated device at instant speed. Exit status 1 when a run did
// not save every program of the range.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/program_wire.h"
#include "bench/run_record.h"
#include "bench/svg_chart.h"
#include "bench/text_table.h"
#include "bench/timeline.h"

namespace kelvara::bench {
namespace {

// One run as the report shows it. The timeline is derived from the run beside it, and the rows of
// the table read both, so the two must belong together.
struct Column {
    std::string kind;
    std::string heading;
    RunRecord run;
    Timeline timeline;
    bool paced = false;  // at cable speed: wire time is time the run must wait
};

// The pattern must take exactly one double. Text beyond 63 characters is cut off by snprintf.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Puts in commas from the right, so that an insertion does not shift the positions still to come:
// 1234567 becomes 1234,567 at i = 4 and 1,234,567 at i = 1. Three digits start at i = 0 and get no
// comma.
std::string grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
    return digits;
}

// Mean of f over the programs for which it gives a value; empty when none.
template <typename F>
std::optional<double> mean(const Timeline& timeline, F f) {
    double sum = 0;
    int count = 0;
    for (const ProgramTiming& p : timeline.programs) {
        if (const std::optional<double> v = f(p)) {
            sum += *v;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    // Divides by the programs that gave a value, not by all of them: 2, nothing and 4 give 3.
    return sum / count;
}

// Takes an optional so that a mean without values prints as "-"; a plain double converts by
// itself. 0.0123 s prints as "12.30 ms".
std::string ms(std::optional<double> seconds) {
    return seconds ? format("%.2f ms", *seconds * 1000) : "-";
}

// Calls f once a column, in the order of the columns. The headings come from the same vector in
// the same order, which keeps each cell under its own heading.
template <typename F>
std::vector<std::string> cells(const std::vector<Column>& columns, F f) {
    std::vector<std::string> out;
    for (const Column& c : columns) out.push_back(f(c));
    return out;
}

// Builds the whole text of results.txt: a row is a label and a function from a column to its cell,
// and what a run did not record shows as "-". After the table come notes for the runs whose
// figures need a caution. It only returns the text; main prints and saves it and works out the
// exit status itself.
std::string tableText(const std::vector<Column>& columns, int start, int end,
                      const std::string& context) {
    // Both ends count: programs 1 to 256 are 256 programs.
    const int wanted = end - start + 1;
    std::vector<std::string> headings;
    for (const Column& c : columns) headings.push_back(c.heading);
    Table table(headings);

    // The programs the timeline holds, which the rows below divide by; the saved ones are counted
    // apart by savedCount().
    auto programs = [](const Column& c) { return static_cast<double>(c.timeline.programs.size()); };
    // Empty for the instant runs even when the device counted their bytes, because nothing there
    // waited for a cable. The rows that compare with the wire test this first. At cable speed,
    // 6,250 bytes give 2 s.
    auto wire = [](const Column& c) -> std::optional<double> {
        if (!c.paced || !c.run.cable)
            return std::nullopt;
        return wireSeconds(c.run.cable->total());
    };

    table.row("programs saved", cells(columns, [&](const Column& c) {
                  return std::to_string(c.timeline.savedCount()) + " of " + std::to_string(wanted);
              }));
    table.row("wall time", cells(columns, [](const Column& c) {
                  return format("%.3f s", c.run.usage.wallSeconds);
              }));
    table.row("wire time (all bytes both ways / 3,125 per s)", cells(columns, [&](const Column& c) {
                  const auto w = wire(c);
                  return w ? format("%.3f s", *w) : std::string("-");
              }));
    // Shown for instant runs too, since the count of bytes holds at any speed; only the time
    // derived from it does not.
    table.row("  bytes that crossed the cable", cells(columns, [](const Column& c) {
                  return c.run.cable ? grouped(c.run.cable->total()) : std::string("-");
              }));
    // A run of 2.1 s whose bytes need 2 s gives 1.0500; 1.0 would be a run that took just as long
    // as its bytes.
    table.row("ratio wall / wire (limit 1.0)", cells(columns, [&](const Column& c) {
                  const auto w = wire(c);
                  return w ? format("%.4f", c.run.usage.wallSeconds / *w) : std::string("-");
              }));
    // The test on wire() leaves out the instant runs, where taking cable time off a program that
    // never waited for it would give a meaningless figure.
    table.row("mean time per program beyond its wire time", cells(columns, [&](const Column& c) {
                  if (!wire(c))
                      return std::string("-");
                  return ms(mean(c.timeline, [](const ProgramTiming& p) -> std::optional<double> {
                      return p.beyondWire();
                  }));
              }));
    table.row("  spread over the programs: min / median / max",
              cells(columns, [&](const Column& c) {
                  if (!wire(c) || c.timeline.programs.empty())
                      return std::string("-");
                  std::vector<double> beyond;
                  for (const ProgramTiming& p : c.timeline.programs)
                      beyond.push_back(p.beyondWire() * 1000);
                  // The sort is what makes front, middle and back the minimum, median and maximum.
                  // With an even count the median is the upper of the two middle values: of four,
                  // the one at index 2.
                  std::sort(beyond.begin(), beyond.end());
                  char text[64];
                  std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f ms", beyond.front(),
                                beyond[beyond.size() / 2], beyond.back());
                  return std::string(text);
              }));
    // Unlike the mean above, this spreads start-up, flush and exit over the programs as well: 22 s
    // of wall time, 20 s of wire and 100 programs give 20.00 ms.
    table.row("  (wall - wire) / programs, fixed costs included",
              cells(columns, [&](const Column& c) {
                  const auto w = wire(c);
                  return w ? ms((c.run.usage.wallSeconds - *w) / programs(c)) : std::string("-");
              }));
    table.row("mean time per program", cells(columns, [&](const Column& c) {
                  return ms(c.timeline.loopSeconds() / programs(c));
              }));
    // The inverse of the row above: 100 programs in a loop of 2 s are 20.00 ms each and 50.0 a
    // second.
    table.row("programs per second (first request to last status)",
              cells(columns, [&](const Column& c) {
                  return format("%.1f", programs(c) / c.timeline.loopSeconds());
              }));
    table.row("CPU time of kelvara-retrieve (user + sys)", cells(columns, [](const Column& c) {
                  return format("%.3f s", c.run.usage.cpuSeconds());
              }));
    // Divides the CPU time of the whole run, so the cost of start-up and flush is in it too.
    table.row("  CPU per program", cells(columns, [&](const Column& c) {
                  return ms(c.run.usage.cpuSeconds() / programs(c));
              }));
    table.row("peak RSS of kelvara-retrieve", cells(columns, [](const Column& c) {
                  return format("%.1f MiB", static_cast<double>(c.run.usage.peakRssKb) / 1024);
              }));

    // A dash means that no count was recorded, which is not the same as a count of 0.
    table.row("JACK xruns during the run (can lose data)", cells(columns, [](const Column& c) {
                  return c.run.jackXruns ? std::to_string(*c.run.jackXruns) : std::string("-");
              }));
    // Gives the number of retries and the time they cost, as in "2, 1.250 s thrown away", or a
    // bare 0.
    table.row("programs asked for again (MIDI data lost)", cells(columns, [](const Column& c) {
                  const int retries = c.timeline.retries();
                  return retries == 0
                             ? std::string("0")
                             : std::to_string(retries) + ", " +
                                   format("%.3f s", c.timeline.retriedSeconds()) + " thrown away";
              }));

    table.gap();
    table.row("where the wall time goes:", {});
    // This row and the next three follow one another through the run, from the start of the
    // process to its exit. Change the border of one and its neighbour must change with it.
    table.row("  start-up to \"Flushing input buffer...\"", cells(columns, [](const Column& c) {
                  return c.timeline.flushStart ? format("%.3f s", *c.timeline.flushStart)
                                               : std::string("-");
              }));
    table.row("  flush (ends after 1000 ms without input)", cells(columns, [](const Column& c) {
                  return format("%.3f s", c.timeline.flushSeconds());
              }));
    table.row("  programs, first request to last status", cells(columns, [](const Column& c) {
                  return format("%.3f s", c.timeline.loopSeconds());
              }));
    // The last line's time counts from the run's start, so the difference is what remains of the
    // wall time after it.
    table.row("  last status to exit (ports closed)", cells(columns, [](const Column& c) {
                  return format("%.3f s", c.run.usage.wallSeconds - c.timeline.lastLine);
              }));
    table.row("per program, mean (at cable speed: beyond wire):", {});
    // Adds a row with the mean of f over the programs. f returns nothing for a program that lacks
    // a needed status line, which leaves it out of the mean, and is told whether the column is
    // paced, so that it takes off wire time only where bytes took time to cross.
    auto phase = [&](const std::string& label, auto f) {
        table.row(
            label, cells(columns, [&](const Column& c) {
                return ms(mean(c.timeline, [&](const ProgramTiming& p) { return f(p, c.paced); }));
            }));
    };
    phase("  request to last block in (wire: all its bytes)",
          [](const ProgramTiming& p, bool paced) -> std::optional<double> {
              if (!p.writing)
                  return std::nullopt;
              // In a paced run, a program whose write begins 0.5 s after its request and whose
              // bytes total 1,000 shows 180 ms, as 0.32 s of it is wire.
              return *p.writing - p.start - (paced ? wireSeconds(p.wire.total()) : 0);
          });
    phase("    of which to the dump (wire: request, ack, dump)",
          [](const ProgramTiming& p, bool paced) -> std::optional<double> {
              if (!p.dumpIn)
                  return std::nullopt;
              // Takes off only the bytes up to the dump; a packet crosses later and belongs to the
              // rest of the row above.
              return *p.dumpIn - p.start - (paced ? wireSeconds(p.wire.untilDump()) : 0);
          });
    phase("  file write, to \"saved\" (the next request out meanwhile)",
          [](const ProgramTiming& p, bool) -> std::optional<double> {
              if (!p.writing || !p.saved)
                  return std::nullopt;
              return *p.saved - *p.writing;
          });
    phase("  saved to next request", [](const ProgramTiming& p, bool) -> std::optional<double> {
        // The last program has no next request: its end is its last status, so counting it would
        // mix another interval into the mean.
        if (!p.saved || p.last)
            return std::nullopt;
        return p.end - *p.saved;
    });

    std::ostringstream out;
    out << "Kelvara benchmark: kelvara-retrieve, programs " << start << " to " << end << "\n";
    if (!context.empty())
        out << context << "\n";
    out << "Cable: 31,250 bit/s = 3,125 bytes a second. Times per program come from the status\n"
           "lines as they arrived; a program runs from its \"Retrieving data for program #N\" to\n"
           "the next one's (the last one to its last status). A program's file is written while\n"
           "the next program is asked for, and that one's line follows the file's \"saved\".\n\n";
    out << table.str();
    out << "\nOver JACK, about 45 MiB of the peak RSS is the JACK server's shared memory,\n"
           "mapped by every JACK client (shared and clean); the process's own memory is a\n"
           "few MiB, as the in-process column shows.\n";
    for (const Column& c : columns) {
        std::uint64_t modelled = 0;
        // What the programs would need if the device behaved and each was asked for once. A
        // difference from the device's own count is reported as a note and does not change the
        // exit status.
        for (const ProgramTiming& p : c.timeline.programs) modelled += p.wire.total();
        if (c.run.cable && c.run.cable->total() != modelled) {
            out << "\nnote (" << c.heading << "): the device counted "
                << grouped(c.run.cable->total()) << " bytes, the model of a behaving device "
                << grouped(modelled) << ".\n";
        }
        if (c.run.jackXruns && *c.run.jackXruns > 0) {
            out << "\nwarning (" << c.heading << "): JACK missed " << *c.run.jackXruns
                << " cycles (xruns): the machine was too busy for these figures, and\n"
                   "MIDI data may have been lost. Run the benchmark on a quiet machine.\n";
        }
        // The exit status is tested beside the count because a program can save every file and
        // still end in failure. main repeats this test for its own exit status, so the two must
        // change together.
        if (c.run.usage.exitStatus != 0 || static_cast<int>(c.timeline.savedCount()) != wanted) {
            out << "\nFAILED (" << c.heading << "): exit status " << c.run.usage.exitStatus << ", "
                << c.timeline.savedCount() << " of " << wanted << " programs saved.\n";
        }
    }
    return out.str();
}

int usage() {
    std::cerr << "usage: kelvara-bench-report --start N --end N --out DIR [--context TEXT]\n"
                 "           --run cable=DIR [--run jack-instant=DIR] [--run in-process=DIR]\n";
    return 2;
}

// Closes before testing the stream, because buffered text may reach the disk only then; a failed
// open, write or close all return false.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace
}  // namespace kelvara::bench

// Reads the options, loads the runs, then prints the table and writes both files. Returns 2 for
// bad usage or a file that cannot be read or written, 1 for an incomplete run and 0 otherwise.
int main(int argc, char** argv) {
    using namespace kelvara::bench;
    int start = 0;
    int end = 0;
    std::string outDir;
    std::string context;
    std::map<std::string, std::string> runDirs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so one left alone at the end is a usage error.
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--start") {
            start = std::stoi(value);
        } else if (arg == "--end") {
            end = std::stoi(value);
        } else if (arg == "--out") {
            outDir = value;
        } else if (arg == "--context") {
            context = value;
        } else if (arg == "--run" && value.find('=') != std::string::npos) {
            // Splits at the first "=", so the directory may contain more of them: cable=/tmp/a=b
            // gives /tmp/a=b. A kind given twice keeps its last directory.
            runDirs[value.substr(0, value.find('='))] = value.substr(value.find('=') + 1);
        } else {
            return usage();
        }
    }
    if (start < 1 || end < start || outDir.empty() || !runDirs.contains("cable"))
        return usage();

    // Sets the order of the columns, whatever the order of the options. The cable run must stay
    // first: the chart takes columns.front().
    const std::vector<std::pair<std::string, std::string>> kinds{
        {"cable", "JACK, cable speed"},
        {"jack-instant", "JACK, instant sim"},
        {"in-process", "in process, instant"},
    };
    std::vector<Column> columns;
    for (const auto& [kind, heading] : kinds) {
        if (!runDirs.contains(kind))
            continue;
        std::string error;
        auto run = readRunRecord(runDirs[kind], heading, &error);
        if (!run) {
            std::cerr << "kelvara-bench-report: " << error << "\n";
            return 2;
        }
        Column column{kind, heading, std::move(*run), {}, kind == "cable"};
        // Computed from column.run, since the record has been moved out of run by now.
        column.timeline = timelineOf(column.run);
        columns.push_back(std::move(column));
    }

    const std::string table = tableText(columns, start, end, context);
    std::cout << table;
    const Column& cable = columns.front();
    const std::string title = "kelvara-retrieve, programs " + std::to_string(start) + " to " +
                              std::to_string(end) +
                              ", through JACK against gsp2101-sim at cable speed";
    std::string subtitle = "wall " + format("%.2f s", cable.run.usage.wallSeconds);
    if (cable.run.cable) {
        const double wire = wireSeconds(cable.run.cable->total());
        subtitle += ", wire " + format("%.2f s", wire) + ", ratio " +
                    format("%.4f", cable.run.usage.wallSeconds / wire);
    }
    subtitle += "; mean beyond wire per program " +
                format("%.2f ms", *mean(cable.timeline, [](const ProgramTiming& p) {
                           return std::optional<double>(p.beyondWire());
                       }) * 1000);
    // The chart is not attempted when the table cannot be written.
    if (!writeFile(outDir + "/results.txt", table) ||
        !writeFile(outDir + "/time-per-program.svg",
                   timePerProgramSvg(cable.timeline, title, subtitle))) {
        std::cerr << "kelvara-bench-report: cannot write into " << outDir << "\n";
        return 2;
    }
    // Tested after the output, so an incomplete run still leaves its table and chart to look at.
    bool complete = true;
    for (const Column& c : columns) {
        complete = complete && c.run.usage.exitStatus == 0 &&
                   static_cast<int>(c.timeline.savedCount()) == end - start + 1;
    }
    return complete ? 0 : 1;
}
