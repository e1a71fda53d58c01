#include "platform/midi/drivers/jack/jack_output_side.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cstring>

#include "platform/midi/drivers/jack/jack_chunks.h"

namespace kelvara::midi::jack {
namespace {

// A ring entry: last-chunk flag (1 byte), message number (8), the bytes.
constexpr std::size_t kFlagAt = 0;
constexpr std::size_t kNumberAt = kFlagAt + 1;
constexpr std::size_t kChunkHeader = kNumberAt + sizeof(std::uint64_t);

}  // namespace

JackOutputSide::JackOutputSide(LossCounters& counters, WakeUp& wake)
    : counters_(counters), deviceWatch_(wake), wake_(wake) {
    chunk_.reserve(kChunkHeader + kChunkBytes);
}

void JackOutputSide::attach(jack_client_t* client, jack_port_t* out) {
    client_ = client;
    out_ = out;
    jack_set_process_callback(client, &JackOutputSide::process, this);
    jack_on_info_shutdown(client, &JackOutputSide::shutdown, this);
    deviceWatch_.attach(client, out);
}

// ---- JACK's threads -------------------------------------------------------------

int JackOutputSide::process(jack_nframes_t frames, void* self) {
    auto* side = static_cast<JackOutputSide*>(self);
    if (side->runCycle(frames))
        side->wake_.post();
    return 0;
}

void JackOutputSide::shutdown(jack_status_t, const char*, void* self) {
    // May run in any of JACK's threads, under the rules of a signal handler.
    auto* side = static_cast<JackOutputSide*>(self);
    side->counters_.shutdowns.fetch_add(1);
    side->serverGone_.store(true, std::memory_order_release);
    side->wake_.post();
}

bool JackOutputSide::runCycle(jack_nframes_t frames) {
    const std::uint64_t cycle = cycles_.load(std::memory_order_relaxed) + 1;
    cycles_.store(cycle, std::memory_order_release);
    if (const std::uint64_t missed = cycleWatch_.missedBefore(client_, frames); missed > 0)
        counters_.outputMissedCycles.fetch_add(missed);

    void* buffer = jack_port_get_buffer(out_, frames);
    jack_midi_clear_buffer(buffer);
    if (!connectionLive_) {
        // Until the graph this cycle runs has our port connected, whatever
        // is written goes nowhere, and nothing would tell of it. The server
        // takes a new connection up at the start of a cycle only once the
        // last one finished in time: on a busy machine, where clients run
        // late, that can be many cycles after the connect returned. In the
        // process thread libjack reads the running graph without waiting;
        // this is asked only until the answer is yes.
        if (cycle < writeFromCycle_.load(std::memory_order_acquire) ||
            jack_port_connected(out_) <= 0)
            return false;
        connectionLive_ = true;
    }
    if (restCycle_) {
        // A large event is followed by a cycle without output, so that a
        // receiving client that copies its input through a ring of its own
        // (a2j, RtMidi) has read it before the next one comes.
        restCycle_ = false;
        return false;
    }
    bool progressed = false;
    std::size_t budget = kChunkBytes;
    while (budget > 0) {
        if (!holdingChunk_) {
            if (!ring_.pop(chunk_))  // within the reserve
                break;
            holdingChunk_ = true;
            chunkWritten_ = 0;
            progressed = true;  // room for the writing thread
        }
        const bool lastChunk = chunk_[kFlagAt] != 0;
        std::uint64_t message = 0;
        std::memcpy(&message, chunk_.data() + kNumberAt, sizeof message);
        const std::span<const std::uint8_t> bytes =
            std::span<const std::uint8_t>(chunk_).subspan(kChunkHeader);
        if (chunkWritten_ < bytes.size()) {
            const std::size_t room = std::min(budget, jack_midi_max_event_size(buffer));
            if (room == 0)
                break;
            // The port buffer may hold less than a chunk (another server's
            // buffers): the chunk then goes in smaller events.
            const std::size_t piece = nextCut(bytes, chunkWritten_, room);
            if (jack_midi_event_write(buffer, 0, bytes.data() + chunkWritten_, piece) != 0)
                break;
            chunkWritten_ += piece;
            budget -= piece;
            if (piece > kLargeEventBytes)
                restCycle_ = true;
        }
        if (chunkWritten_ == bytes.size()) {
            holdingChunk_ = false;
            if (lastChunk) {
                messagesWritten_.store(message, std::memory_order_release);
                progressed = true;
            }
        }
        if (restCycle_)
            break;
    }
    return progressed;
}

// ---- the writing thread -------------------------------------------------------------

bool JackOutputSide::push(std::span<const std::uint8_t> chunk, std::uint64_t message,
                          bool lastChunk) {
    // The ring takes one contiguous entry: header and bytes are joined here,
    // on the writing thread, where allocation is allowed.
    pushEntry_.assign(kChunkHeader, 0);
    pushEntry_[kFlagAt] = lastChunk ? 1 : 0;
    std::memcpy(pushEntry_.data() + kNumberAt, &message, sizeof message);
    pushEntry_.insert(pushEntry_.end(), chunk.begin(), chunk.end());
    return ring_.push(pushEntry_);
}

void JackOutputSide::holdUntil(std::uint64_t cycle) {
    std::uint64_t current = writeFromCycle_.load();
    while (current < cycle && !writeFromCycle_.compare_exchange_weak(current, cycle)) {
    }
}

}  // namespace kelvara::midi::jack
