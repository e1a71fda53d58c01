// alsa-seq-notes DEVICE-PORT: another sender on the sequencer, for the ALSA
// cases: the client "foreign-notes" waits for the port "in" of a "kelvara"
// client that DEVICE-PORT ("16:0") feeds (the run's input), subscribes
// itself to it as `aconnect` would, prints "connected CLIENT:PORT", and then
// sends, every 10 ms, a note on or off, an MTC quarter frame and a program
// change, until SIGTERM or SIGINT. It then prints on standard error how
// many events went out. It gives up, with status 1, when no such port comes
// within a minute.
#include <alsa/asoundlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int) {
    stopping = 1;
}

bool sameAddress(const snd_seq_addr_t& a, const snd_seq_addr_t& b) {
    return a.client == b.client && a.port == b.port;
}

// Whether `device` writes to `port` through a subscription.
bool fedBy(snd_seq_t* seq, const snd_seq_addr_t& port, const snd_seq_addr_t& device) {
    snd_seq_query_subscribe_t* query = nullptr;
    snd_seq_query_subscribe_alloca(&query);
    snd_seq_query_subscribe_set_root(query, &port);
    snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_WRITE);
    snd_seq_query_subscribe_set_index(query, 0);
    while (snd_seq_query_port_subscribers(seq, query) >= 0) {
        if (sameAddress(*snd_seq_query_subscribe_get_addr(query), device))
            return true;
        snd_seq_query_subscribe_set_index(query, snd_seq_query_subscribe_get_index(query) + 1);
    }
    return false;
}

// The "in" port of a "kelvara" client that `device` feeds, if there is one.
std::optional<snd_seq_addr_t> runInput(snd_seq_t* seq, const snd_seq_addr_t& device) {
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        if (std::strcmp(snd_seq_client_info_get_name(client), "kelvara") != 0)
            continue;
        snd_seq_port_info_set_client(port, snd_seq_client_info_get_client(client));
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const snd_seq_addr_t address = *snd_seq_port_info_get_addr(port);
            if (std::strcmp(snd_seq_port_info_get_name(port), "in") == 0 &&
                fedBy(seq, address, device))
                return address;
        }
    }
    return std::nullopt;
}

void sleepMs(long ms) {
    timespec pause{0, ms * 1000000L};
    nanosleep(&pause, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: alsa-seq-notes CLIENT:PORT\n");
        return 2;
    }
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
        std::fprintf(stderr, "alsa-seq-notes: cannot open the sequencer\n");
        return 1;
    }
    snd_seq_set_client_name(seq, "foreign-notes");
    snd_seq_addr_t device{};
    if (snd_seq_parse_address(seq, &device, argv[1]) < 0) {
        std::fprintf(stderr, "alsa-seq-notes: no port %s\n", argv[1]);
        return 1;
    }
    const int port =
        snd_seq_create_simple_port(seq, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) {
        std::fprintf(stderr, "alsa-seq-notes: cannot create its port\n");
        return 1;
    }

    // Until the run has opened its input: a wait for it, not for a time.
    std::optional<snd_seq_addr_t> target;
    for (int tries = 0; !stopping && !(target = runInput(seq, device)); ++tries) {
        if (tries == 6000) {
            std::fprintf(stderr, "alsa-seq-notes: no kelvara input fed by %s\n", argv[1]);
            return 1;
        }
        sleepMs(10);
    }
    if (!target)
        return 1;
    if (snd_seq_connect_to(seq, port, target->client, target->port) < 0) {
        std::fprintf(stderr, "alsa-seq-notes: cannot connect to %d:%d\n", target->client,
                     target->port);
        return 1;
    }
    std::printf("connected %d:%d\n", target->client, target->port);
    std::fflush(stdout);

    unsigned long sent = 0;
    for (unsigned tick = 0; !stopping; ++tick) {
        snd_seq_event_t events[3];
        for (auto& event : events) snd_seq_ev_clear(&event);
        const unsigned char note = static_cast<unsigned char>(60 + tick / 2 % 12);
        if (tick % 2 == 0)
            snd_seq_ev_set_noteon(&events[0], 0, note, 100);
        else
            snd_seq_ev_set_noteoff(&events[0], 0, note, 0);
        events[1].type = SND_SEQ_EVENT_QFRAME;
        events[1].data.control.value = static_cast<int>((tick % 8) << 4 | (tick & 0x0F));
        snd_seq_ev_set_pgmchange(&events[2], 0, static_cast<int>(tick % 128));
        for (auto& event : events) {
            snd_seq_ev_set_source(&event, static_cast<unsigned char>(port));
            snd_seq_ev_set_subs(&event);
            snd_seq_ev_set_direct(&event);
            if (snd_seq_event_output_direct(seq, &event) >= 0)
                ++sent;
        }
        sleepMs(10);
    }
    std::fprintf(stderr, "alsa-seq-notes: sent %lu events\n", sent);
    snd_seq_close(seq);
    return 0;
}
