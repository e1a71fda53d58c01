// One benchmark run as kelvara-bench-run and the simulated device left it
// in its directory: lines.txt (each status line with the second it arrived),
// usage.txt (wall time, CPU time, peak memory, exit status) and, for a run
// against gsp2101-sim, stats.txt (the bytes that crossed its cable) and
// xruns.txt (how many JACK cycles a client missed during the run).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::bench {

struct TimedLine {
    double at = 0;  // seconds since the program was started
    std::string text;
};

struct Usage {
    double wallSeconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    long peakRssKb = 0;
    int exitStatus = -1;
    std::optional<double> startedAt;  // monotonic clock, seconds
    // Context switches of the process's threads: waits (voluntary) and
    // preemptions (involuntary).
    std::optional<long> voluntarySwitches;
    std::optional<long> involuntarySwitches;

    double cpuSeconds() const { return userSeconds + systemSeconds; }
};

struct CableStats {
    std::uint64_t received = 0;  // by the device: the requests
    std::uint64_t sent = 0;      // by the device: the answers

    std::uint64_t total() const { return received + sent; }
};

struct RunRecord {
    std::string label;
    std::vector<TimedLine> lines;
    Usage usage;
    std::optional<CableStats> cable;
    std::optional<long> jackXruns;  // xruns.txt: cycles a JACK client missed
    // files-differing.txt: files saved that are not the device's program
    // (the floor saves what it got; kelvara-retrieve should never have one).
    long filesDiffering = 0;
};

// Null, with the reason in *error, when lines.txt or usage.txt is missing or
// unreadable; stats.txt is optional.
std::optional<RunRecord> readRunRecord(const std::string& directory, std::string label,
                                       std::string* error);

}  // namespace kelvara::bench
