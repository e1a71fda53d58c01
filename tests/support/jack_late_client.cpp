// jack_late_client [--every MS] [--late MS] [--name CLIENT] [--detached]: a JACK client
// that runs late on purpose: every MS milliseconds of the server's time
// (500 by default) its process callback spins for LATE milliseconds (8 by
// default) before it returns, longer than a period, so that the server
// reports an xrun ("client = CLIENT was not finished") to every client.
// It has no ports and touches no other client's data: the xruns it makes
// cost nobody a byte, as a plug-in host or a DAW running late does on a
// busy desktop. Prints "ready" once active; on SIGTERM prints "late L
// xruns X", how often it ran late and how many xruns the server told it of
// meanwhile, and ends; it also ends when the process that started it ends,
// unless --detached (a server's script starts it to outlive the script).
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

volatile sig_atomic_t g_stop = 0;
std::atomic<unsigned long> g_xruns{0};
std::atomic<unsigned long> g_late{0};

struct Lateness {
    jack_nframes_t everyFrames = 0;
    std::chrono::microseconds late{0};
    jack_nframes_t framesSinceLate = 0;
};

void onSignal(int) {
    g_stop = 1;
}

int onXrun(void*) {
    g_xruns.fetch_add(1);
    return 0;
}

// The real-time thread, late on purpose every everyFrames frames.
int process(jack_nframes_t frames, void* arg) {
    auto* lateness = static_cast<Lateness*>(arg);
    lateness->framesSinceLate += frames;
    if (lateness->framesSinceLate >= lateness->everyFrames) {
        lateness->framesSinceLate = 0;
        const auto until = std::chrono::steady_clock::now() + lateness->late;
        while (std::chrono::steady_clock::now() < until) {
        }
        g_late.fetch_add(1, std::memory_order_relaxed);
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: jack_late_client [--every MS] [--late MS] [--name CLIENT] [--detached]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool detached = false;
    if (argc > 1 && std::string(argv[argc - 1]) == "--detached") {
        detached = true;
        --argc;
    }
    if (!detached) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    }
    long everyMs = 500;
    long lateMs = 8;
    std::string name = "late-client";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--every") {
            everyMs = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--late") {
            lateMs = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--name") {
            name = argv[i + 1];
        } else {
            return usage();
        }
    }
    if (argc % 2 == 0 || everyMs <= 0 || lateMs <= 0) {
        return usage();
    }
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        std::fprintf(stderr, "jack_late_client: no JACK server\n");
        return 1;
    }
    Lateness lateness;
    lateness.everyFrames =
        static_cast<jack_nframes_t>(jack_get_sample_rate(client) * everyMs / 1000);
    lateness.late = std::chrono::milliseconds(lateMs);
    jack_set_process_callback(client, &process, &lateness);
    jack_set_xrun_callback(client, &onXrun, nullptr);
    if (jack_activate(client) != 0) {
        std::fprintf(stderr, "jack_late_client: cannot activate\n");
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
    std::printf("late %lu xruns %lu\n", g_late.load(), g_xruns.load());
    return 0;
}
