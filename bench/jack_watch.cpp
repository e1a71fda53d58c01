// kelvara-bench-jack-watch: watches a JACK server from outside and records
// when clients come and go, when ports are registered and when they are
// connected and disconnected. The benchmark reads from it how long a program
// takes to open its MIDI ports and to close them, without a line of timing
// code in the program. Times are seconds of the monotonic clock, the clock
// that kelvara-bench-run gives a run's start on.
//
// usage: kelvara-bench-jack-watch --out FILE [--name CLIENT]
// Prints "ready" once it listens; on SIGTERM or SIGINT it writes FILE, one
// event a line: TIME<TAB>client+|client-|port+|port-|connect|disconnect<TAB>NAME[<TAB>NAME]
#include <jack/jack.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/monotonic_seconds.h"

namespace {

struct Event {
    double at = 0;
    const char* kind = "";
    std::string first;
    std::string second;
};

// Filled by JACK's notification thread (not the real-time one); read once
// the client is closed.
class Journal {
  public:
    explicit Journal(jack_client_t* client) : client_(client) {}

    void add(const char* kind, std::string first, std::string second = {}) {
        const double at = kelvara::bench::monotonicSeconds();
        std::lock_guard lock(mutex_);
        events_.push_back({at, kind, std::move(first), std::move(second)});
    }
    std::string portName(jack_port_id_t id) const {
        const jack_port_t* port = jack_port_by_id(client_, id);
        const char* name = port != nullptr ? jack_port_name(port) : nullptr;
        return name != nullptr ? name : "#" + std::to_string(id);
    }
    bool write(const std::string& path) const {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "w"),
                                                             &std::fclose);
        if (!file)
            return false;
        std::lock_guard lock(mutex_);
        for (const Event& e : events_) {
            std::fprintf(file.get(), "%.6f\t%s\t%s%s%s\n", e.at, e.kind, e.first.c_str(),
                         e.second.empty() ? "" : "\t", e.second.c_str());
        }
        return std::fclose(file.release()) == 0;
    }

  private:
    jack_client_t* client_;
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

void onClient(const char* name, int registered, void* journal) {
    static_cast<Journal*>(journal)->add(registered != 0 ? "client+" : "client-", name);
}

void onPort(jack_port_id_t id, int registered, void* arg) {
    auto* journal = static_cast<Journal*>(arg);
    journal->add(registered != 0 ? "port+" : "port-", journal->portName(id));
}

void onConnect(jack_port_id_t a, jack_port_id_t b, int connected, void* arg) {
    auto* journal = static_cast<Journal*>(arg);
    journal->add(connected != 0 ? "connect" : "disconnect", journal->portName(a),
                 journal->portName(b));
}

struct ClientCloser {
    void operator()(jack_client_t* client) const { jack_client_close(client); }
};

}  // namespace

int main(int argc, char** argv) {
    std::string outPath;
    std::string clientName = "kelvara-bench-watch";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--out") {
            outPath = argv[i + 1];
        } else if (option == "--name") {
            clientName = argv[i + 1];
        } else {
            outPath.clear();
            break;
        }
    }
    if (outPath.empty() || argc % 2 == 0) {
        std::fputs("usage: kelvara-bench-jack-watch --out FILE [--name CLIENT]\n", stderr);
        return 2;
    }

    // The signals are taken by sigwait below; JACK's threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<jack_client_t, ClientCloser> client(
        jack_client_open(clientName.c_str(), JackNoStartServer, nullptr));
    if (!client) {
        std::fputs("kelvara-bench-jack-watch: no JACK server\n", stderr);
        return 1;
    }
    Journal journal(client.get());
    jack_set_client_registration_callback(client.get(), &onClient, &journal);
    jack_set_port_registration_callback(client.get(), &onPort, &journal);
    jack_set_port_connect_callback(client.get(), &onConnect, &journal);
    if (jack_activate(client.get()) != 0) {
        std::fputs("kelvara-bench-jack-watch: cannot activate\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    client.reset();  // no callback runs after the close
    if (!journal.write(outPath)) {
        std::fprintf(stderr, "kelvara-bench-jack-watch: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
