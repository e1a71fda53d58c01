/*
 * Replaces a file with two labelled byte counts and tells whether that worked.
 */
#include "tools/gsp2101-sim/stats_file.h"

#include <fstream>

namespace kelvara::sim {

bool writeStatsFile(const std::string& path, std::uint64_t received, std::uint64_t sent) {
    std::ofstream out(path, std::ios::trunc);
    out << "received " << received << "\nsent " << sent << "\n";
    // Closing flushes the buffer, so a full disk still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace kelvara::sim
