// What kelvara-bench-jack-watch recorded of a JACK server, and the moments
// of one run that it tells: when the run's program got its first JACK
// client, when it made its last connection before its first status line,
// and when its last client went.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench/run_record.h"

namespace kelvara::bench {

struct JackEvent {
    double at = 0;     // monotonic clock, seconds
    std::string kind;  // client+, client-, port+, port-, connect, disconnect
    std::string first;
    std::string second;
};

// Null, with the reason in *error, when the file cannot be read.
std::optional<std::vector<JackEvent>> readJackEvents(const std::string& path, std::string* error);

// Seconds since the run's start; empty where the record does not tell.
struct PortMoments {
    std::optional<double> firstClient;
    std::optional<double> lastConnection;  // before the first status line
    std::optional<double> lastClientGone;
};

// The events from the run's start to shortly after its end, leaving out
// clients whose names begin with one of `foreign` (the simulated device, the
// watcher) and connections between their ports alone.
PortMoments portMomentsOf(const std::vector<JackEvent>& events, const RunRecord& run,
                          const std::vector<std::string>& foreign);

}  // namespace kelvara::bench
