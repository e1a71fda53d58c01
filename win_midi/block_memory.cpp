/*
 * Allocates and frees the two parts of a MIDI block without throwing, and keeps an atomic count of
 * the data buffers alone, so a header left behind does not show in it.
 */
#include "win_midi/block_memory.h"

#include <atomic>
#include <new>

namespace kelvara::win_midi {
namespace {

std::atomic<std::int64_t> liveBuffers{0};

char* newBlockData(std::uint32_t length) noexcept {
    char* data = new (std::nothrow) char[length];
    if (data != nullptr) {
        liveBuffers.fetch_add(1, std::memory_order_relaxed);
    }
    return data;
}

}  // namespace

midihdr_tag* newBlock(std::uint32_t length) noexcept {
    midihdr_tag* header = new (std::nothrow) midihdr_tag;
    if (header == nullptr) {
        return nullptr;
    }
    char* data = newBlockData(length);
    if (data == nullptr) {
        // lpData is not set yet, so only the header may go; releaseBlock() would read that field.
        releaseBlockHeader(header);
        return nullptr;
    }
    header->lpData = data;
    header->dwBufferLength = length;
    header->dwFlags = 0;
    return header;
}

void releaseBlockData(char* data) noexcept {
    // Null is not counted here, just as newBlockData() counts only allocations that succeeded.
    if (data != nullptr) {
        liveBuffers.fetch_sub(1, std::memory_order_relaxed);
    }
    delete[] data;
}

std::int64_t liveBlockBuffers() noexcept {
    return liveBuffers.load(std::memory_order_relaxed);
}

}  // namespace kelvara::win_midi
