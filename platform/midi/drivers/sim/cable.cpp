/*
 * Simulates the timing of a serial line that carries queued replies one after another, a byte
 * every kMicrosPerByte, or a whole reply at once when instant_ is set. enqueue stamps when each
 * reply is ready, take cuts what has crossed by the given time into chunks, and nextDueUs tells
 * when more is due. Only the head of the queue moves; lineFreeUs_ keeps the next reply from
 * starting before the last one ended.
 */
#include "platform/midi/drivers/sim/cable.h"

#include <algorithm>
#include <utility>

namespace kelvara::sim {

void Cable::enqueue(std::uint64_t nowUs, std::vector<Reply> replies) {
    std::uint64_t ready = nowUs;
    for (Reply& reply : replies) {
        // Delays add up within a batch: 5 ms then 10 ms from time 0 give 5000 and 15000.
        ready += std::uint64_t{reply.delayMs} * 1000;
        queue_.push_back({std::move(reply.bytes), ready, 0, reply.lossAt});
    }
}

std::uint64_t Cable::startOf(const Entry& entry) const {
    // Compares addresses, so entry must be an element of queue_ and not a copy.
    if (&entry == &queue_.front() && headStarted_)
        return headStartUs_;
    return std::max(entry.readyUs, lineFreeUs_);
}

std::size_t Cable::crossedBy(const Entry& entry, std::uint64_t nowUs) const {
    const std::uint64_t start = startOf(entry);
    if (nowUs < start)
        return 0;
    if (instant_)
        return entry.bytes.size();
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(entry.bytes.size(), (nowUs - start) / kMicrosPerByte));
}

std::vector<Cable::Chunk> Cable::take(std::uint64_t nowUs, std::size_t maxChunk) {
    std::vector<Chunk> chunks;
    while (!queue_.empty()) {
        Entry& head = queue_.front();
        if (!headStarted_) {
            if (nowUs < startOf(head))
                break;
            headStartUs_ = startOf(head);
            headStarted_ = true;
        }
        const std::size_t crossed = crossedBy(head, nowUs);
        while (head.sent < crossed) {
            // With sent 0, crossed 10 and maxChunk 4, end is 4; if bytes 4 and 5 are 0x80 or
            // above, it moves on to 6, beyond maxChunk.
            std::size_t end = crossed - head.sent > maxChunk ? head.sent + maxChunk : crossed;
            // Keep bytes above 0x7F off the start of the next chunk.
            while (end < head.bytes.size() && head.bytes[end] >= 0x80) ++end;
            // Cuts the chunk at the loss: sent 0, end 6 and lossAt 3 give end 3. The next round
            // starts at 3, so the loss is not marked twice.
            const bool lossHere = head.lossAt && head.sent < *head.lossAt && end >= *head.lossAt;
            if (lossHere)
                end = *head.lossAt;
            Chunk chunk;
            chunk.bytes.assign(head.bytes.begin() + static_cast<std::ptrdiff_t>(head.sent),
                               head.bytes.begin() + static_cast<std::ptrdiff_t>(end));
            chunk.endsMessage = end == head.bytes.size();
            chunk.lossAfter = lossHere;
            chunk.crossedUs = instant_ ? headStartUs_ : headStartUs_ + end * kMicrosPerByte;
            bytesSent_ += end - head.sent;
            head.sent = end;
            chunks.push_back(std::move(chunk));
        }
        // A reply without bytes passes here at once and yields no chunk.
        if (head.sent < head.bytes.size())
            break;
        lineFreeUs_ = instant_ ? headStartUs_ : headStartUs_ + head.bytes.size() * kMicrosPerByte;
        queue_.pop_front();
        headStarted_ = false;
    }
    return chunks;
}

std::optional<std::uint64_t> Cable::nextDueUs() const {
    if (queue_.empty())
        return std::nullopt;
    const Entry& head = queue_.front();
    const std::uint64_t start = startOf(head);
    if (instant_)
        return start;
    return start + (head.sent + 1) * kMicrosPerByte;
}

}  // namespace kelvara::sim
