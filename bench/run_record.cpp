/*
 * Rebuilds the record of one run from the text files in its directory. lines.txt and usage.txt are
 * required, and without them the caller gets null and a reason; the other files are optional and
 * leave their fields untouched when absent. readPairs gives an empty map for a missing file, so
 * its callers test for keys and not for the file.
 */
#include "bench/run_record.h"

#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace kelvara::bench {
namespace {

// "key value" lines into a map; empty when the file cannot be read.
std::map<std::string, std::string> readPairs(const std::string& path) {
    std::map<std::string, std::string> pairs;
    std::ifstream in(path);
    // Splits at white space, so a value is a single word. A repeated key keeps its last value.
    for (std::string key, value; in >> key >> value;) pairs[key] = value;
    return pairs;
}

}  // namespace

std::optional<RunRecord> readRunRecord(const std::string& directory, std::string label,
                                       std::string* error) {
    RunRecord record;
    record.label = std::move(label);

    std::ifstream lines(directory + "/lines.txt");
    if (!lines) {
        *error = directory + "/lines.txt: cannot be read";
        return std::nullopt;
    }
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        // Cuts at the first tab only, so later tabs stay in the status text.
        record.lines.push_back({std::stod(line.substr(0, tab)), line.substr(tab + 1)});
    }

    const auto usage = readPairs(directory + "/usage.txt");
    if (!usage.contains("wall_s") || !usage.contains("exit")) {
        *error = directory + "/usage.txt: missing or incomplete";
        return std::nullopt;
    }
    record.usage.wallSeconds = std::stod(usage.at("wall_s"));
    record.usage.userSeconds = std::stod(usage.at("user_s"));
    record.usage.systemSeconds = std::stod(usage.at("sys_s"));
    record.usage.peakRssKb = std::stol(usage.at("maxrss_kb"));
    record.usage.exitStatus = std::stoi(usage.at("exit"));
    // Without a start, portMomentsOf cannot place the run among the JACK events and returns empty
    // moments.
    if (usage.contains("started_s"))
        record.usage.startedAt = std::stod(usage.at("started_s"));
    if (usage.contains("switches_voluntary") && usage.contains("switches_involuntary")) {
        record.usage.voluntarySwitches = std::stol(usage.at("switches_voluntary"));
        record.usage.involuntarySwitches = std::stol(usage.at("switches_involuntary"));
    }

    const auto stats = readPairs(directory + "/stats.txt");
    // Set only when both counts are there; otherwise the report shows "-" for the bytes.
    if (stats.contains("received") && stats.contains("sent")) {
        record.cable = CableStats{std::stoull(stats.at("received")), std::stoull(stats.at("sent"))};
    }
    const auto xruns = readPairs(directory + "/xruns.txt");
    if (xruns.contains("xruns"))
        record.jackXruns = std::stol(xruns.at("xruns"));
    std::ifstream differing(directory + "/files-differing.txt");
    // A missing file yields no lines and so counts like an empty one.
    for (std::string line; std::getline(differing, line);) {
        if (!line.empty())
            ++record.filesDiffering;
    }
    return record;
}

}  // namespace kelvara::bench
