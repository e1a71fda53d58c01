// A single-producer, single-consumer ring of whole messages, lock-free, so
// that a real-time audio thread can hand bytes over without waiting: the
// producer either stores a whole message or refuses it; it never blocks.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kelvara::platform {

class SpscMessageRing {
  public:
    // capacity: bytes, rounded up to a power of two.
    explicit SpscMessageRing(std::size_t capacity) : buffer_(roundUp(capacity)) {}

    // Producer side. False (and nothing stored) when the message does not fit.
    bool push(std::span<const std::uint8_t> message) {
        const std::uint64_t head = head_.load(std::memory_order_relaxed);
        const std::uint64_t tail = tail_.load(std::memory_order_acquire);
        const std::size_t needed = sizeof(std::uint32_t) + message.size();
        if (buffer_.size() - (head - tail) < needed) {
            return false;
        }
        const auto length = static_cast<std::uint32_t>(message.size());
        copyIn(head, reinterpret_cast<const std::uint8_t*>(&length), sizeof length);
        copyIn(head + sizeof length, message.data(), message.size());
        head_.store(head + needed, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the ring is empty.
    bool pop(std::vector<std::uint8_t>& message) {
        const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
        const std::uint64_t head = head_.load(std::memory_order_acquire);
        if (head == tail) {
            return false;
        }
        std::uint32_t length = 0;
        copyOut(tail, reinterpret_cast<std::uint8_t*>(&length), sizeof length);
        message.resize(length);
        copyOut(tail + sizeof length, message.data(), length);
        tail_.store(tail + sizeof length + length, std::memory_order_release);
        return true;
    }

    // Producer side: the bytes stored and not yet taken (lengths included).
    std::size_t used() const {
        return static_cast<std::size_t>(head_.load(std::memory_order_relaxed) -
                                        tail_.load(std::memory_order_acquire));
    }
    std::size_t capacity() const { return buffer_.size(); }

  private:
    static std::size_t roundUp(std::size_t n) {
        std::size_t size = 64;
        while (size < n) {
            size *= 2;
        }
        return size;
    }

    void copyIn(std::uint64_t position, const std::uint8_t* from, std::size_t count) {
        const std::size_t start = position & (buffer_.size() - 1);
        const std::size_t first = std::min(count, buffer_.size() - start);
        std::memcpy(buffer_.data() + start, from, first);
        std::memcpy(buffer_.data(), from + first, count - first);
    }

    void copyOut(std::uint64_t position, std::uint8_t* to, std::size_t count) const {
        const std::size_t start = position & (buffer_.size() - 1);
        const std::size_t first = std::min(count, buffer_.size() - start);
        std::memcpy(to, buffer_.data() + start, first);
        std::memcpy(to + first, buffer_.data(), count - first);
    }

    std::vector<std::uint8_t> buffer_;
    std::atomic<std::uint64_t> head_{0};  // written by the producer
    std::atomic<std::uint64_t> tail_{0};  // written by the consumer
};

}  // namespace kelvara::platform
