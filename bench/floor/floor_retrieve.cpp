// kelvara-bench-floor: the benchmark's floor, the plainest retrieval that
// makes the same exchange with the device as kelvara-retrieve. RtMidi on
// JACK (or, with KELVARA_MIDI=alsa, on ALSA) directly (one input, one
// output), one thread that sleeps until the
// input callback hands a message over, and plain stdio files: no safe write,
// no layers. It prints the same status lines as kelvara-retrieve, so that the
// benchmark reads the runs of both programs the same way. It is a yardstick,
// not a backup tool: a file that fails halfway is left as it is.
//
// usage: kelvara-bench-floor --start N --end N --dest DIR
// Ports: the first JACK (ALSA) ports whose names hold KELVARA_MIDI_IN and
// KELVARA_MIDI_OUT (default "gsp2101" for both), as kelvara-retrieve picks.
// Exit status: 0 every program saved, 1 not, 2 a bad argument.
#include <RtMidi.h>
#include <semaphore.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Hands whole messages from RtMidi's callback, which runs in JACK's
// real-time thread, to the run: the callback only copies into a slot that
// was allocated up front and posts a semaphore, which takes no lock.
class Inbox {
  public:
    static constexpr std::size_t kSlots = 16;
    static constexpr std::size_t kSlotBytes = 65536;

    Inbox() {
        for (Bytes& slot : slots_) slot.reserve(kSlotBytes);
        sem_init(&ready_, 0, 0);
    }
    ~Inbox() { sem_destroy(&ready_); }
    Inbox(const Inbox&) = delete;
    Inbox& operator=(const Inbox&) = delete;

    static void onMessage(double, Bytes* message, void* self) {
        static_cast<Inbox*>(self)->push(*message);
    }

    // The next message within `ms` milliseconds, or false.
    bool pop(Bytes& out, long ms) {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += ms / 1000;
        deadline.tv_nsec += (ms % 1000) * 1000000;
        if (deadline.tv_nsec >= 1000000000) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000;
        }
        while (sem_clockwait(&ready_, CLOCK_MONOTONIC, &deadline) != 0) {
            if (errno != EINTR)
                return false;
        }
        const std::size_t read = read_.load(std::memory_order_relaxed);
        out = slots_[read % kSlots];
        read_.store(read + 1, std::memory_order_release);
        return true;
    }

    std::size_t dropped() const { return dropped_.load(); }

  private:
    void push(const Bytes& message) {
        const std::size_t written = written_.load(std::memory_order_relaxed);
        if (written - read_.load(std::memory_order_acquire) == kSlots ||
            message.size() > kSlotBytes) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        slots_[written % kSlots].assign(message.begin(), message.end());  // within capacity
        written_.store(written + 1, std::memory_order_release);
        sem_post(&ready_);
    }

    std::array<Bytes, kSlots> slots_;
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> read_{0};
    std::atomic<std::size_t> dropped_{0};
    sem_t ready_{};
};

void status(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void error(const char* text) {
    std::fprintf(stderr, "Error: %s\n", text);
}

std::string environmentOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The first port whose name holds `wanted`; RtMidi does not check indices on JACK.
std::optional<unsigned> portNamed(RtMidi& midi, const std::string& wanted) {
    for (unsigned i = 0, n = midi.getPortCount(); i < n; ++i) {
        if (midi.getPortName(i).find(wanted) != std::string::npos)
            return i;
    }
    return std::nullopt;
}

// The name at the even offsets from 12 up to 0x0D, cut at a NUL, as one
// file name component in UTF-8. Bytes from 0x80 up are read as Latin-1,
// which is the device's code page wherever the simulated device uses it.
std::string programName(const Bytes& dump) {
    std::string name;
    for (std::size_t p = 12; p < dump.size() && dump[p] != 0x0D && dump[p] != 0x00; p += 2) {
        const unsigned char c = dump[p];
        if (c == '\\' || c == '/' || c == ':') {
            name += '_';
        } else if (c < 0x80) {
            name += static_cast<char>(c);
        } else {
            name += static_cast<char>(0xC0 | (c >> 6));
            name += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return name;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

enum class Written { Saved, NotOpened, Failed };

Written writeProgramFile(const std::string& path, const Bytes& dump, const Bytes& packet) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return Written::NotOpened;
    const bool written = std::fwrite(dump.data(), 1, dump.size(), file.get()) == dump.size() &&
                         std::fwrite(packet.data(), 1, packet.size(), file.get()) == packet.size();
    const bool closed = std::fclose(file.release()) == 0;
    return written && closed ? Written::Saved : Written::Failed;
}

int retrieve(int start, int end, const std::string& dest) {
    Inbox inbox;  // outlives both ports
    const bool alsa = environmentOr("KELVARA_MIDI", "") == "alsa";
    const RtMidi::Api api = alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
    RtMidiIn in(api, "kelvara-floor");
    const auto inPort = portNamed(in, environmentOr("KELVARA_MIDI_IN", "gsp2101"));
    RtMidiOut out(api, "kelvara-floor");
    const auto outPort = portNamed(out, environmentOr("KELVARA_MIDI_OUT", "gsp2101"));
    if (!inPort || !outPort) {
        std::fprintf(stderr, "kelvara-bench-floor: no such MIDI port on %s\n",
                     alsa ? "ALSA" : "JACK");
        return 1;
    }
    in.ignoreTypes(false, true, true);  // System Exclusive in
    in.setCallback(&Inbox::onMessage, &inbox);
    in.openPort(*inPort, "in");
    out.openPort(*outPort, "out");

    status("Flushing input buffer...");
    Bytes block;
    while (inbox.pop(block, 1000)) {
    }
    int saved = 0;
    Bytes dump;
    Bytes packet;
    for (int n = start; n <= end; ++n) {
        status("Retrieving data for program #" + std::to_string(n));
        const unsigned index = static_cast<unsigned>(n - 1) & 0xFF;
        const unsigned char request[10] = {0xF0,
                                           0x00,
                                           0x00,
                                           0x10,
                                           0x00,
                                           0x41,
                                           0x01,
                                           static_cast<unsigned char>(index >> 7),
                                           static_cast<unsigned char>(index & 0x7F),
                                           0xF7};
        out.sendMessage(request, sizeof request);
        inbox.pop(block, 5000);  // the acknowledgement, unexamined
        if (!inbox.pop(dump, 5000)) {
            status("No response from MIDI device");
            break;
        }
        if (dump.size() < 13 || dump[6] != 0x42) {
            status("Invalid data received.");
            continue;
        }
        status("Data returned from MIDI device!");
        packet.clear();
        if (dump[10] < 0x40) {
            status("Waiting for user algorithm data packet...");
            if (!inbox.pop(packet, 5000)) {
                error("User alogrithm data not received.");
                continue;
            }
        }
        const int number = dump[8] + 1 + (dump[7] != 0 ? 128 : 0);
        const std::string path =
            dest + programName(dump) + "(" + std::to_string(number) + ").gsp-2101";
        status("Writing program data to file: " + path);
        const Written written = writeProgramFile(path, dump, packet);
        if (written == Written::NotOpened) {
            error("Unable to open output file");
            continue;
        }
        if (written == Written::Failed) {
            std::fprintf(stderr, "kelvara-bench-floor: cannot write %s\n", path.c_str());
            break;
        }
        status("Program data saved to " + path);
        ++saved;
    }
    if (inbox.dropped() != 0) {
        std::fprintf(stderr, "kelvara-bench-floor: %zu messages dropped\n", inbox.dropped());
    }
    return saved == end - start + 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int start = 0;
    int end = 0;
    std::string dest;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--start") {
            start = std::atoi(argv[i + 1]);
        } else if (option == "--end") {
            end = std::atoi(argv[i + 1]);
        } else if (option == "--dest") {
            dest = argv[i + 1];
        } else {
            start = 0;
            break;
        }
    }
    if (argc % 2 == 0 || start < 1 || end < start || end > 256) {
        std::fputs("usage: kelvara-bench-floor --start N --end N --dest DIR\n", stderr);
        return 2;
    }
    try {
        return retrieve(start, end, dest);
    } catch (const RtMidiError& failure) {
        std::fprintf(stderr, "kelvara-bench-floor: %s\n", failure.getMessage().c_str());
        return 1;
    }
}
