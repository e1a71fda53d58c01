/*
 * Loads the watcher's tab-separated journal and finds in it three moments of one run.
 * readJackEvents turns lines into events and keeps their order; portMomentsOf scans them once and
 * relies on that order to tell first from last. Its results are seconds since the run's start, so
 * it needs a run whose start was recorded and returns empty moments otherwise.
 */
#include "bench/jack_events.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kelvara::bench {
namespace {

// A client's last notification can reach the watcher just after the process
// has been reaped; the next run starts much later than this.
constexpr double kLateNotice = 0.05;

bool isForeign(const std::string& name, const std::vector<std::string>& foreign) {
    return std::any_of(foreign.begin(), foreign.end(),
                       [&](const std::string& prefix) { return name.starts_with(prefix); });
}

}  // namespace

std::optional<std::vector<JackEvent>> readJackEvents(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::vector<JackEvent> events;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        JackEvent event;
        std::string at;
        // A line without a time and a kind is skipped; missing names stay empty, as the second one
        // does for client events.
        if (!std::getline(fields, at, '\t') || !std::getline(fields, event.kind, '\t'))
            continue;
        event.at = std::stod(at);
        std::getline(fields, event.first, '\t');
        std::getline(fields, event.second, '\t');
        events.push_back(std::move(event));
    }
    return events;
}

PortMoments portMomentsOf(const std::vector<JackEvent>& events, const RunRecord& run,
                          const std::vector<std::string>& foreign) {
    PortMoments moments;
    if (!run.usage.startedAt)
        return moments;
    const double start = *run.usage.startedAt;
    // A run started at 100 that took 2 s takes in events from 100 to 102.05.
    const double end = start + run.usage.wallSeconds + kLateNotice;
    // Without status lines, connections count up to the wall time.
    const double firstLine = run.lines.empty() ? run.usage.wallSeconds : run.lines.front().at;
    for (const JackEvent& e : events) {
        if (e.at < start || e.at > end)
            continue;
        const double at = e.at - start;
        if (e.kind == "client+" && !isForeign(e.first, foreign)) {
            if (!moments.firstClient)
                moments.firstClient = at;
        } else if (e.kind == "client-" && !isForeign(e.first, foreign)) {
            // Overwritten by each later match, so the last one stays, while firstClient above
            // keeps its first.
            moments.lastClientGone = at;
        } else if (e.kind == "connect" && at <= firstLine &&
                   !(isForeign(e.first, foreign) && isForeign(e.second, foreign))) {
            moments.lastConnection = at;
        }
    }
    return moments;
}

}  // namespace kelvara::bench
