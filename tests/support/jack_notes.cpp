// jack_notes PORT: another sender on the JACK server, for the tests: the
// client "foreign-notes" waits for the input port PORT (a full name, such
// as "kelvara-in:in") to exist, connects its output "out" to it, prints
// "connected", and then sends into it, every 10 ms, a note on or off, an
// MTC quarter frame and a program change, until SIGTERM or SIGINT (or the
// end of the process that started it). It then prints on standard error
// how many events went out. Status 1 when the port does not come within a
// minute.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace {

jack_port_t* g_out = nullptr;
std::atomic<bool> g_sending{false};
std::atomic<unsigned long> g_sent{0};
jack_nframes_t g_every = 480;  // frames in 10 ms
jack_nframes_t g_untilNext = 0;
unsigned g_tick = 0;
volatile sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

// The real-time thread: a few bytes into the port's buffer, and return.
int process(jack_nframes_t frames, void*) {
    void* out = jack_port_get_buffer(g_out, frames);
    jack_midi_clear_buffer(out);
    if (!g_sending.load())
        return 0;
    jack_nframes_t at = g_untilNext;
    for (; at < frames; at += g_every) {
        const auto note = static_cast<std::uint8_t>(60 + g_tick / 2 % 12);
        const bool on = g_tick % 2 == 0;
        const std::uint8_t noteMessage[] = {static_cast<std::uint8_t>(on ? 0x90 : 0x80), note,
                                            static_cast<std::uint8_t>(on ? 100 : 0)};
        const std::uint8_t quarterFrame[] = {
            0xF1, static_cast<std::uint8_t>((g_tick % 8) << 4 | (g_tick & 0x0F))};
        const std::uint8_t programChange[] = {0xC0, static_cast<std::uint8_t>(g_tick % 128)};
        for (const auto& [bytes, size] : {std::pair{noteMessage, sizeof noteMessage},
                                          std::pair{quarterFrame, sizeof quarterFrame},
                                          std::pair{programChange, sizeof programChange}}) {
            if (jack_midi_event_write(out, at, bytes, size) == 0)
                g_sent.fetch_add(1);
        }
        ++g_tick;
    }
    g_untilNext = at - frames;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (argc != 2) {
        std::fprintf(stderr, "usage: jack_notes PORT\n");
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("foreign-notes", JackNoStartServer, &status);
    if (client == nullptr) {
        std::fprintf(stderr, "jack_notes: no JACK server\n");
        return 1;
    }
    g_every = jack_get_sample_rate(client) / 100;
    g_out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, &process, nullptr);
    if (g_out == nullptr || jack_activate(client) != 0) {
        std::fprintf(stderr, "jack_notes: cannot set up its port\n");
        jack_client_close(client);
        return 1;
    }
    // Until the port is there: a wait for it, not for a time.
    int tries = 0;
    while (g_stop == 0 && jack_port_by_name(client, argv[1]) == nullptr) {
        if (++tries == 6000) {
            std::fprintf(stderr, "jack_notes: no port %s\n", argv[1]);
            jack_client_close(client);
            return 1;
        }
        ::usleep(10000);
    }
    if (g_stop == 0 && jack_connect(client, jack_port_name(g_out), argv[1]) != 0) {
        std::fprintf(stderr, "jack_notes: cannot connect to %s\n", argv[1]);
        jack_client_close(client);
        return 1;
    }
    g_sending = true;
    std::printf("connected\n");
    std::fflush(stdout);
    while (g_stop == 0) ::usleep(10000);
    g_sending = false;
    jack_client_close(client);
    std::fprintf(stderr, "jack_notes: sent %lu events\n", g_sent.load());
    return 0;
}
