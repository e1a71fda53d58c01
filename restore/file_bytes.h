// A file's whole content, read before anything of it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::restore {

// The bytes of the file at `path` (a name of this platform's, used as
// given). Empty, with the system's reason in `error`, when it cannot be
// opened or read, is not a regular file, or holds more than `limit` bytes.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::size_t limit,
                                                       std::string& error);

}  // namespace kelvara::restore
