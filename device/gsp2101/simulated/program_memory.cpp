/*
 * Reads look in a map of received programs first and fall back to the generated bank, so a slot
 * takes no memory until something is stored in it.
 */
#include "device/gsp2101/simulated/program_memory.h"

#include <utility>

namespace kelvara::sim {

Bytes ProgramMemory::dump(int index) const {
    if (const auto it = received_.find(index); it != received_.end()) {
        return it->second.dump;
    }
    return programDump(index);
}

std::optional<Bytes> ProgramMemory::packet(int index) const {
    if (const auto it = received_.find(index); it != received_.end()) {
        // Empty when the dump was stored without a packet, even if the bank's program has one.
        return it->second.packet;
    }
    if (usesUserAlgorithm(index)) {
        return algorithmPacket(index);
    }
    return std::nullopt;
}

void ProgramMemory::store(int index, Bytes dump, std::optional<Bytes> packet) {
    received_[index] = Received{std::move(dump), std::move(packet)};
}

}  // namespace kelvara::sim
