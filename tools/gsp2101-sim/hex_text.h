// Bytes as the device's log writes them: "F0 00 41 F7".
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kelvara::sim {

std::string hexText(std::span<const std::uint8_t> bytes);

}  // namespace kelvara::sim
