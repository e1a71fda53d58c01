// alsa-seq-relay NAME DEVICE-PORT: a device that is a program's sequencer
// client, for the ALSA cases: the client NAME with a port NAME, readable
// and writable, that passes on what the port DEVICE-PORT ("16:0", the far
// end of a raw MIDI node with the simulated device behind it) sends to
// whoever reads from NAME, and what is written to NAME to DEVICE-PORT.
// A second port, "link", no listing shows, is subscribed both ways to
// DEVICE-PORT (a virtual raw MIDI port passes on only what comes through
// a subscription).
// Prints "ready" once both ways are in place; killing it makes the port
// vanish as an unplugged interface's does.
#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: alsa-seq-relay NAME CLIENT:PORT\n");
        return 2;
    }
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
        std::fprintf(stderr, "alsa-seq-relay: cannot open the sequencer\n");
        return 1;
    }
    snd_seq_set_client_name(seq, argv[1]);
    snd_seq_addr_t device{};
    if (snd_seq_parse_address(seq, &device, argv[2]) < 0) {
        std::fprintf(stderr, "alsa-seq-relay: no port %s\n", argv[2]);
        return 1;
    }
    const int port =
        snd_seq_create_simple_port(seq, argv[1],
                                   SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                       SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    const int link = snd_seq_create_simple_port(
        seq, "link", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_WRITE, SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0 || link < 0 || snd_seq_connect_from(seq, link, device.client, device.port) < 0 ||
        snd_seq_connect_to(seq, link, device.client, device.port) < 0) {
        std::fprintf(stderr, "alsa-seq-relay: cannot connect to and from %s\n", argv[2]);
        return 1;
    }
    snd_seq_set_client_pool_input(seq, 2000);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        snd_seq_event_t* event = nullptr;
        const int result = snd_seq_event_input(seq, &event);
        if (result < 0 || event == nullptr) {
            if (result == -ENOSPC)
                std::fprintf(stderr, "alsa-seq-relay: input lost\n");
            continue;
        }
        // What came to the link is the device's, for NAME's readers; what
        // came to NAME goes to the device through the link.
        const bool fromDevice = event->dest.port == link;
        snd_seq_ev_set_source(event, static_cast<unsigned char>(fromDevice ? port : link));
        snd_seq_ev_set_subs(event);
        snd_seq_ev_set_direct(event);
        snd_seq_event_output_direct(seq, event);
    }
}
