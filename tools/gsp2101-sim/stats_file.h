// The traffic counts the program leaves behind for benchmarks:
//   received <bytes that reached the device>
//   sent <bytes the device put on its output>
#pragma once

#include <cstdint>
#include <string>

namespace kelvara::sim {

bool writeStatsFile(const std::string& path, std::uint64_t received, std::uint64_t sent);

}  // namespace kelvara::sim
