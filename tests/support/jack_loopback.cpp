// jack_loopback [--name CLIENT]: a JACK client that gives back on its output
// ("capture") every MIDI event that reaches its input ("playback"), in the
// same cycle, as the kernel's "Midi Through" port does on a desktop. CLIENT
// defaults to "Midi Through". Prints "ready" once its ports exist; ends on
// SIGTERM, or when the process that started it ends.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

jack_port_t* g_in = nullptr;
jack_port_t* g_out = nullptr;
volatile sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

// The real-time thread: copy and return.
int process(jack_nframes_t frames, void*) {
    void* in = jack_port_get_buffer(g_in, frames);
    void* out = jack_port_get_buffer(g_out, frames);
    jack_midi_clear_buffer(out);
    const jack_nframes_t count = jack_midi_get_event_count(in);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, in, i) == 0)
            jack_midi_event_write(out, event.time, event.buffer, event.size);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::string name = "Midi Through";
    if (argc == 3 && std::string(argv[1]) == "--name")
        name = argv[2];
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        std::fprintf(stderr, "jack_loopback: no JACK server\n");
        return 1;
    }
    g_in = jack_port_register(client, "playback", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    g_out = jack_port_register(client, "capture", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, &process, nullptr);
    if (g_in == nullptr || g_out == nullptr || jack_activate(client) != 0) {
        std::fprintf(stderr, "jack_loopback: cannot set up its ports\n");
        jack_client_close(client);
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    while (g_stop == 0) ::usleep(20000);
    jack_client_close(client);
    return 0;
}
