/*
 * Allocates and frees character buffers while counting those still live; the count returns to zero
 * only when each successful newBlockData is matched by one releaseBlockData.
 */
#include "ports/block_memory.h"

#include <atomic>

namespace kelvara::midi {
namespace {

// Relaxed order suffices for a bare count; it orders no other memory between threads.
std::atomic<std::int64_t> liveBuffers{0};

}  // namespace

char* newBlockData(std::uint32_t length) noexcept {
    // The bytes are uninitialised, and a failed allocation gives null and is not counted.
    char* data = new (std::nothrow) char[length];
    if (data != nullptr) {
        liveBuffers.fetch_add(1, std::memory_order_relaxed);
    }
    return data;
}

void releaseBlockData(char* data) noexcept {
    if (data != nullptr) {
        liveBuffers.fetch_sub(1, std::memory_order_relaxed);
    }
    delete[] data;
}

std::int64_t liveBlockBuffers() noexcept {
    return liveBuffers.load(std::memory_order_relaxed);
}

}  // namespace kelvara::midi
