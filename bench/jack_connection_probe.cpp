// kelvara-jack-connection-probe: how soon a new JACK MIDI connection
// carries data, on the server JACK_DEFAULT_SERVER names (jackd2, or
// PipeWire's JACK under pw-jack).
//
// Two clients of this process each write, every cycle, one small event that
// holds the cycle's number on their output port. The probe connects one's
// output to the other's input, many times over, and prints per trial, in
// cycles counted from the cycle in which jack_connect() returned: when the
// port-connect callback came, when jack_port_connected() first saw the
// connection from the process callback, and the cycle whose event was the
// first to arrive (and when it arrived). A cycle's number is
// jack_last_frame_time() / period, the same for every client of the server.
//
// Not a test and not part of the product: it measures what the JACK driver
// relies on when it decides that a connection is live.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kUnset = INT64_MIN;

struct ProbeClient {
    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    std::atomic<std::int64_t> cycle{kUnset};
    // Set by the probe before a trial, filled in by the callbacks.
    std::atomic<bool> watching{false};
    std::atomic<std::int64_t> callbackCycle{kUnset};
    std::atomic<std::int64_t> connectedCycle{kUnset};
    std::atomic<std::int64_t> firstSentCycle{kUnset};
    std::atomic<std::int64_t> firstArrivalCycle{kUnset};

    void reset() {
        callbackCycle = kUnset;
        connectedCycle = kUnset;
        firstSentCycle = kUnset;
        firstArrivalCycle = kUnset;
    }
};

std::int64_t cycleOf(jack_client_t* client, jack_nframes_t frames) {
    return static_cast<std::int64_t>(jack_last_frame_time(client) / frames);
}

int process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<ProbeClient*>(arg);
    const std::int64_t cycle = cycleOf(self->client, frames);
    self->cycle.store(cycle);

    void* outBuffer = jack_port_get_buffer(self->out, frames);
    jack_midi_clear_buffer(outBuffer);
    const auto n = static_cast<std::uint32_t>(cycle);
    const std::uint8_t event[6] = {0xF0,
                                   static_cast<std::uint8_t>(n & 0x7F),
                                   static_cast<std::uint8_t>((n >> 7) & 0x7F),
                                   static_cast<std::uint8_t>((n >> 14) & 0x7F),
                                   static_cast<std::uint8_t>((n >> 21) & 0x7F),
                                   0xF7};
    jack_midi_event_write(outBuffer, 0, event, sizeof event);

    if (!self->watching.load())
        return 0;
    if (self->connectedCycle.load() == kUnset &&
        (jack_port_connected(self->out) > 0 || jack_port_connected(self->in) > 0)) {
        self->connectedCycle.store(cycle);
    }
    void* inBuffer = jack_port_get_buffer(self->in, frames);
    if (self->firstArrivalCycle.load() == kUnset && jack_midi_get_event_count(inBuffer) > 0) {
        jack_midi_event_t got;
        if (jack_midi_event_get(&got, inBuffer, 0) == 0 && got.size == 6) {
            const std::uint32_t sent = got.buffer[1] | (got.buffer[2] << 7) |
                                       (got.buffer[3] << 14) |
                                       (static_cast<std::uint32_t>(got.buffer[4]) << 21);
            // The sent number has 28 bits: put it back beside this cycle.
            const std::int64_t high = cycle & ~std::int64_t{0x0FFFFFFF};
            self->firstSentCycle.store(high | sent);
            self->firstArrivalCycle.store(cycle);
        }
    }
    return 0;
}

void portConnected(jack_port_id_t, jack_port_id_t, int connect, void* arg) {
    auto* self = static_cast<ProbeClient*>(arg);
    if (connect != 0 && self->watching.load() && self->callbackCycle.load() == kUnset) {
        self->callbackCycle.store(self->cycle.load());
    }
}

bool open(ProbeClient& probe, const char* name) {
    jack_status_t status{};
    probe.client = jack_client_open(name, JackNoStartServer, &status);
    if (probe.client == nullptr) {
        std::fprintf(stderr, "kelvara-jack-connection-probe: no JACK server answers\n");
        return false;
    }
    probe.in = jack_port_register(probe.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    probe.out =
        jack_port_register(probe.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(probe.client, &process, &probe);
    jack_set_port_connect_callback(probe.client, &portConnected, &probe);
    return probe.in != nullptr && probe.out != nullptr && jack_activate(probe.client) == 0;
}

std::string relative(std::int64_t value, std::int64_t base) {
    return value == kUnset ? std::string("never") : std::to_string(value - base);
}

// One trial: connects from's output to to's input and waits until data crossed.
void trial(const char* label, ProbeClient& from, ProbeClient& to, ProbeClient& asker) {
    from.reset();
    to.reset();
    asker.reset();
    from.watching = to.watching = true;
    const std::string source = std::string(jack_get_client_name(from.client)) + ":out";
    const std::string destination = std::string(jack_get_client_name(to.client)) + ":in";
    const std::int64_t before = asker.cycle.load();
    const auto start = std::chrono::steady_clock::now();
    const int result = jack_connect(asker.client, source.c_str(), destination.c_str());
    const std::int64_t returned = asker.cycle.load();
    const double connectMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (int i = 0; i < 400 && to.firstArrivalCycle.load() == kUnset; ++i) {
        std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(20ms);  // late callbacks
    std::printf(
        "%-4s connect=%d took %.2f ms (%s cycles) callback %s, port_connected %s, "
        "first data sent in %s arrived in %s\n",
        label, result, connectMs, relative(returned, before).c_str(),
        relative(asker.callbackCycle.load(), returned).c_str(),
        relative(asker.connectedCycle.load(), returned).c_str(),
        relative(to.firstSentCycle.load(), returned).c_str(),
        relative(to.firstArrivalCycle.load(), returned).c_str());
    std::fflush(stdout);
    from.watching = to.watching = false;
    jack_disconnect(asker.client, source.c_str(), destination.c_str());
    std::this_thread::sleep_for(100ms);
}

}  // namespace

// kelvara-jack-connection-probe [TRIALS] [fresh]
// "fresh": our client is opened anew for every trial and connects as soon
// as it is active, as the driver does at an open.
int main(int argc, char** argv) {
    const int trials = argc > 1 ? std::atoi(argv[1]) : 10;
    const bool fresh = argc > 2 && std::string(argv[2]) == "fresh";
    ProbeClient peer;
    if (!open(peer, "conn-probe-peer"))
        return 1;
    std::printf("period %u frames at %u Hz%s\n", jack_get_buffer_size(peer.client),
                jack_get_sample_rate(peer.client), fresh ? ", a fresh client each trial" : "");
    ProbeClient ours;
    for (int i = 0; i < trials; ++i) {
        for (const bool output : {true, false}) {
            if (ours.client == nullptr || fresh) {
                if (ours.client != nullptr)
                    jack_client_close(ours.client);
                ours.client = nullptr;
                ours.cycle = kUnset;
                if (!open(ours, "conn-probe"))
                    return 1;
                // The first cycle's number, so that the trial counts from a known cycle.
                while (ours.cycle.load() == kUnset) std::this_thread::sleep_for(1ms);
                if (!fresh)
                    std::this_thread::sleep_for(200ms);
            }
            if (output) {
                trial("out", ours, peer, ours);  // our output to a device's input
            } else {
                trial("in", peer, ours, ours);  // a device's output to our input
            }
        }
    }
    jack_client_close(peer.client);
    jack_client_close(ours.client);
    return 0;
}
