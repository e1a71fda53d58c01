#include "platform/midi/drivers/jack/jack_input_side.h"

#include <jack/midiport.h>

#include <cstring>
#include <string_view>
#include <utility>

namespace kelvara::midi::jack {
namespace {

// A ring entry: its kind (1 byte), then the event's bytes.
constexpr std::size_t kKindAt = 0;
constexpr std::size_t kEntryHeader = 1;
constexpr std::uint8_t kBytesEntry = 0;
constexpr std::uint8_t kLossEntry = 1;

// Whether the reading side can act on the event: it ends a message or holds
// one of its own (any status byte but the F0 that opens a System Exclusive
// message). The bytes of a long message that is still coming are only
// assembled there, so they wait in the ring until one of these, instead of
// waking the reading thread for every chunk.
bool endsOrHoldsAMessage(const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] >= 0x80 && !(i == 0 && bytes[i] == 0xF0))
            return true;
    }
    return false;
}

// PipeWire's libjack says so in its version ("3.0.0.0 (using PipeWire
// 0.3.65)"); its graph waits for a client that runs late, where jackd's
// goes on without it (measured: with a client that ran late every 500 ms,
// our clients' frame times jumped under PipeWire while a plain client in
// the same graph received every message whole).
bool waitsForLateClients() {
    const char* version = jack_get_version_string();
    return version != nullptr &&
           std::string_view(version).find("PipeWire") != std::string_view::npos;
}

}  // namespace

JackInputSide::JackInputSide(LossCounters& counters, WakeUp& wake)
    : counters_(counters), deviceWatch_(wake), wake_(wake) {
    stagedEvent_.reserve(kEntryHeader + kLargestEvent);
    readEntry_.reserve(kEntryHeader + kLargestEvent);
}

void JackInputSide::attach(jack_client_t* client, jack_port_t* in) {
    client_ = client;
    in_ = in;
    xrunsTold_ = counters_.xruns.load() + counters_.stretchedCycles.load();
    serverWaitsForLateClients_ = waitsForLateClients();
    outputMissesSeen_ = counters_.outputMissedCycles.load();
    jack_set_process_callback(client, &JackInputSide::process, this);
    jack_set_xrun_callback(client, &JackInputSide::xrun, this);
    jack_on_info_shutdown(client, &JackInputSide::shutdown, this);
    deviceWatch_.attach(client, in);
}

// ---- JACK's threads -------------------------------------------------------------

int JackInputSide::process(jack_nframes_t frames, void* self) {
    auto* side = static_cast<JackInputSide*>(self);
    const bool actNow = side->runCycle(frames);
    // Bytes of an unfinished message are handed on every few tens of
    // milliseconds, and at once when the ring fills up: the reading side
    // sees all that came soon, without a wake-up for every chunk.
    const std::size_t waiting = side->ring_.used();
    if (waiting == 0) {
        side->framesWaiting_ = 0;
    } else if (!actNow) {
        side->framesWaiting_ += frames;
    }
    if (actNow || side->framesWaiting_ >= kWakeAfterFrames ||
        waiting > side->ring_.capacity() / kWakeFill) {
        side->framesWaiting_ = 0;
        side->wake_.post();
    }
    return 0;
}

int JackInputSide::xrun(void* self) {
    // JACK's notification thread. Some client ran late: ours, the device's
    // or any other. Ours shows as missed cycles in the process callback (a
    // loss); of the others nothing tells whether they carried the device's
    // bytes, so the reading thread reports it as a doubt.
    auto* side = static_cast<JackInputSide*>(self);
    side->counters_.xruns.fetch_add(1);
    side->wake_.post();
    return 0;
}

void JackInputSide::shutdown(jack_status_t, const char*, void* self) {
    // May run in any of JACK's threads, under the rules of a signal handler.
    auto* side = static_cast<JackInputSide*>(self);
    side->counters_.shutdowns.fetch_add(1);
    side->serverGone_.store(true, std::memory_order_release);
    side->wake_.post();
}

void JackInputSide::noteLosses(jack_nframes_t frames, void* buffer) {
    // A cycle our input client or our output client was not run for: on a
    // server that goes on without a late client (jackd) the events of that
    // cycle are gone; on one that waits for it (PipeWire's JACK) the
    // graph's cycle only stretched, which is a doubt, as an xrun is.
    // (JACK's xrun callback alone, that some client ran late, is no loss:
    // the reading thread reports it as a doubt, see xrunsSinceLastAsked().)
    // Such a server waits only so long: a longer gap (the process stopped
    // for a moment) drops the events all the same.
    const auto stretched = [this](std::uint64_t missed) {
        return serverWaitsForLateClients_ && missed <= kLongestStretch;
    };
    if (const std::uint64_t missed = cycles_.missedBefore(client_, frames); missed > 0) {
        counters_.missedCycles.fetch_add(missed);
        if (stretched(missed)) {
            counters_.stretchedCycles.fetch_add(missed);
        } else {
            lossPending_ = true;
        }
    }
    if (const std::uint64_t misses = counters_.outputMissedCycles.load();
        misses != outputMissesSeen_) {
        if (stretched(misses - outputMissesSeen_)) {
            counters_.stretchedCycles.fetch_add(misses - outputMissesSeen_);
        } else {
            lossPending_ = true;
        }
        outputMissesSeen_ = misses;
    }
    if (const jack_nframes_t lost = jack_midi_get_lost_event_count(buffer); lost > 0) {
        counters_.lostEvents.fetch_add(lost);
        lossPending_ = true;
    }
}

bool JackInputSide::pushLossMark() {
    const std::uint8_t mark[kEntryHeader] = {kLossEntry};
    return ring_.push(mark);
}

bool JackInputSide::runCycle(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(in_, frames);
    noteLosses(frames, buffer);
    bool wake = false;  // a loss mark, or an event the reading side can act on
    if (lossPending_ && pushLossMark()) {
        lossPending_ = false;
        wake = true;
    }
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0)
            continue;
        // Nothing goes in behind a loss that is not marked yet.
        if (lossPending_) {
            if (!pushLossMark()) {
                counters_.droppedEvents.fetch_add(1);
                continue;
            }
            lossPending_ = false;
            wake = true;
        }
        if (event.size > kLargestEvent) {
            counters_.droppedEvents.fetch_add(1);
            lossPending_ = true;
            continue;
        }
        stagedEvent_.resize(kEntryHeader + event.size);  // within the reserve
        stagedEvent_[kKindAt] = kBytesEntry;
        std::memcpy(stagedEvent_.data() + kEntryHeader, event.buffer, event.size);
        if (ring_.push(stagedEvent_)) {
            wake = wake || endsOrHoldsAMessage(event.buffer, event.size);
        } else {
            counters_.droppedEvents.fetch_add(1);
            lossPending_ = true;
        }
    }
    return wake;
}

// ---- the reading thread -------------------------------------------------------------

std::uint64_t JackInputSide::xrunsSinceLastAsked() {
    const std::uint64_t now = counters_.xruns.load() + counters_.stretchedCycles.load();
    return now - std::exchange(xrunsTold_, now);
}

JackInputSide::Item JackInputSide::pop() {
    while (ring_.pop(readEntry_)) {
        if (readEntry_.size() < kEntryHeader)
            continue;
        if (readEntry_[kKindAt] == kLossEntry)
            return {Kind::Loss, {}};
        return {Kind::Bytes, std::span<const std::uint8_t>(readEntry_).subspan(kEntryHeader)};
    }
    return {};
}

}  // namespace kelvara::midi::jack
