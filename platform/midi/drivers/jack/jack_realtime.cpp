#include "platform/midi/drivers/jack/jack_realtime.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cstring>

#include "platform/midi/drivers/jack/jack_chunks.h"

namespace kelvara::midi::jack {
namespace {

// An input entry: the session (4 bytes), the kind (1 byte), the event's bytes.
constexpr std::size_t kInputHeader = sizeof(std::uint32_t) + 1;
constexpr std::uint8_t kBytesEntry = 0;
constexpr std::uint8_t kLossEntry = 1;
// An output entry: the session (4 bytes), last-chunk flag (1), message number (8), the bytes.
constexpr std::size_t kOutputHeader = sizeof(std::uint32_t) + 1 + sizeof(std::uint64_t);

}  // namespace

JackRealtime::JackRealtime(LossCounters& counters) : counters_(counters) {
    stagedEvent_.reserve(kInputHeader + kLargestInputEvent);
    chunk_.reserve(kOutputHeader + kChunkBytes);
    readEntry_.reserve(kInputHeader + kLargestInputEvent);
}

void JackRealtime::attach(jack_client_t* client, jack_port_t* in, jack_port_t* out) {
    client_ = client;
    in_ = in;
    out_ = out;
    xrunsSeen_ = counters_.xruns.load();
    jack_set_process_callback(client, &JackRealtime::process, this);
    jack_set_xrun_callback(client, &JackRealtime::xrun, this);
    jack_on_info_shutdown(client, &JackRealtime::shutdown, this);
}

// ---- JACK's threads -------------------------------------------------------------

int JackRealtime::process(jack_nframes_t frames, void* self) {
    static_cast<JackRealtime*>(self)->runCycle(frames);
    return 0;
}

int JackRealtime::xrun(void* self) {
    // JACK's notification thread; the process callback marks the loss in
    // the input ring at its next cycle.
    static_cast<JackRealtime*>(self)->counters_.xruns.fetch_add(1);
    return 0;
}

void JackRealtime::shutdown(jack_status_t, const char*, void* self) {
    // May run in any of JACK's threads, under the rules of a signal handler.
    auto* side = static_cast<JackRealtime*>(self);
    side->counters_.shutdowns.fetch_add(1);
    side->serverGone_.store(true, std::memory_order_release);
    side->inputWake_.post();
    side->outputWake_.post();
}

void JackRealtime::runCycle(jack_nframes_t frames) {
    const std::uint64_t cycle = cycles_.load(std::memory_order_relaxed) + 1;
    cycles_.store(cycle, std::memory_order_release);
    checkForMissedCycles(frames);
    if (readInput(frames))
        inputWake_.post();
    if (writeOutput(frames, cycle))
        outputWake_.post();
}

void JackRealtime::checkForMissedCycles(jack_nframes_t frames) {
    // Every cycle this client is run for begins one period after the last;
    // more means the server went on without it, and the events of the
    // cycles in between are gone. (After a change of period the step is
    // the old period or the new one.)
    const jack_nframes_t now = jack_last_frame_time(client_);
    if (framesSeen_) {
        const jack_nframes_t step = now - lastFrameTime_;  // wraps as the frame counter does
        if (step > std::max(frames, lastPeriod_)) {
            counters_.missedCycles.fetch_add(std::max<jack_nframes_t>(1, step / frames - 1));
            lossPending_ = true;
        }
    }
    framesSeen_ = true;
    lastFrameTime_ = now;
    lastPeriod_ = frames;
    const std::uint64_t xruns = counters_.xruns.load();
    if (xruns != xrunsSeen_) {
        xrunsSeen_ = xruns;
        lossPending_ = true;
    }
}

bool JackRealtime::pushLossMark(std::uint32_t session) {
    std::uint8_t mark[kInputHeader];
    std::memcpy(mark, &session, sizeof session);
    mark[sizeof session] = kLossEntry;
    return inputRing_.push(mark);
}

bool JackRealtime::readInput(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(in_, frames);
    const std::uint32_t session = inputSession_.load(std::memory_order_acquire);
    if (session != inputSessionSeen_) {
        // A loss before this session is none of its business.
        inputSessionSeen_ = session;
        lossPending_ = false;
    }
    if (session == 0) {
        lossPending_ = false;
        return false;
    }
    if (const jack_nframes_t lost = jack_midi_get_lost_event_count(buffer); lost > 0) {
        counters_.lostEvents.fetch_add(lost);
        lossPending_ = true;
    }
    bool stored = false;
    if (lossPending_ && pushLossMark(session)) {
        lossPending_ = false;
        stored = true;
    }
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0)
            continue;
        // Nothing goes in behind a loss that is not marked yet.
        if (lossPending_) {
            if (!pushLossMark(session)) {
                counters_.droppedEvents.fetch_add(1);
                continue;
            }
            lossPending_ = false;
            stored = true;
        }
        if (event.size > kLargestInputEvent) {
            counters_.droppedEvents.fetch_add(1);
            lossPending_ = true;
            continue;
        }
        stagedEvent_.resize(kInputHeader + event.size);  // within the reserve
        std::memcpy(stagedEvent_.data(), &session, sizeof session);
        stagedEvent_[sizeof session] = kBytesEntry;
        std::memcpy(stagedEvent_.data() + kInputHeader, event.buffer, event.size);
        if (inputRing_.push(stagedEvent_)) {
            stored = true;
        } else {
            counters_.droppedEvents.fetch_add(1);
            lossPending_ = true;
        }
    }
    return stored;
}

bool JackRealtime::writeOutput(jack_nframes_t frames, std::uint64_t cycle) {
    void* buffer = jack_port_get_buffer(out_, frames);
    jack_midi_clear_buffer(buffer);
    if (cycle < outputFromCycle_.load(std::memory_order_acquire))
        return false;
    if (restCycle_) {
        // A large event is followed by a cycle without output, so that a
        // receiving client that copies its input through a ring of its own
        // (a2j, RtMidi) has read it before the next one comes.
        restCycle_ = false;
        return false;
    }
    const std::uint32_t session = outputSession_.load(std::memory_order_acquire);
    bool progressed = false;
    std::size_t budget = kChunkBytes;
    while (budget > 0) {
        if (!holdingChunk_) {
            if (!outputRing_.pop(chunk_))
                break;  // within the reserve
            holdingChunk_ = true;
            chunkWritten_ = 0;
            progressed = true;  // room for the writing thread
        }
        std::uint32_t chunkSession = 0;
        std::uint64_t message = 0;
        std::memcpy(&chunkSession, chunk_.data(), sizeof chunkSession);
        const bool lastChunk = chunk_[sizeof chunkSession] != 0;
        std::memcpy(&message, chunk_.data() + sizeof chunkSession + 1, sizeof message);
        if (chunkSession != session) {
            holdingChunk_ = false;  // a closed output's: dropped
            continue;
        }
        const std::span<const std::uint8_t> bytes =
            std::span<const std::uint8_t>(chunk_).subspan(kOutputHeader);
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

// ---- the driver's threads -----------------------------------------------------------

void JackRealtime::startInput(std::uint32_t session) {
    inputSession_.store(session, std::memory_order_release);
}

void JackRealtime::stopInput() {
    inputSession_.store(0, std::memory_order_release);
}

JackRealtime::InputItem JackRealtime::popInput() {
    const std::uint32_t session = inputSession_.load(std::memory_order_acquire);
    while (inputRing_.pop(readEntry_)) {
        if (readEntry_.size() < kInputHeader)
            continue;
        std::uint32_t entrySession = 0;
        std::memcpy(&entrySession, readEntry_.data(), sizeof entrySession);
        if (entrySession != session)
            continue;
        if (readEntry_[sizeof entrySession] == kLossEntry)
            return {InputKind::Loss, {}};
        return {InputKind::Bytes, std::span<const std::uint8_t>(readEntry_).subspan(kInputHeader)};
    }
    return {};
}

void JackRealtime::startOutput(std::uint32_t session) {
    outputSession_.store(session, std::memory_order_release);
}

void JackRealtime::stopOutput() {
    outputSession_.store(0, std::memory_order_release);
}

bool JackRealtime::pushOutput(std::span<const std::uint8_t> chunk, std::uint64_t message,
                              bool lastChunk) {
    const std::uint32_t session = outputSession_.load(std::memory_order_acquire);
    std::uint8_t header[kOutputHeader];
    std::memcpy(header, &session, sizeof session);
    header[sizeof session] = lastChunk ? 1 : 0;
    std::memcpy(header + sizeof session + 1, &message, sizeof message);
    // The ring takes one contiguous entry: header and bytes are joined here,
    // on the writing thread, where allocation is allowed.
    std::vector<std::uint8_t>& entry = pushEntry_;
    entry.assign(header, header + kOutputHeader);
    entry.insert(entry.end(), chunk.begin(), chunk.end());
    return outputRing_.push(entry);
}

void JackRealtime::holdOutputUntil(std::uint64_t cycle) {
    std::uint64_t current = outputFromCycle_.load();
    while (current < cycle && !outputFromCycle_.compare_exchange_weak(current, cycle)) {
    }
}

}  // namespace kelvara::midi::jack
