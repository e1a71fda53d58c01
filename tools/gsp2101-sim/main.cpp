// gsp2101-sim: the simulated GSP-2101 as a JACK client, or behind a MIDI
// interface on a raw MIDI node, for tests through a real MIDI server and for
// demos. See README.md beside this file.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file/standard_streams.h"
#include "tools/gsp2101-sim/jack_device.h"
#include "tools/gsp2101-sim/raw_device.h"
#include "tools/gsp2101-sim/stats_file.h"

namespace {

// Polled by the device's run(), which returns once it reads true. Nothing clears it, so a signal
// that lands before run() starts still ends the run at its first check.
std::atomic<bool> g_stop{false};

// Only stores the flag, because a signal handler may interrupt any instruction and must keep to
// async-signal-safe work. Writing the stats and closing the device are left to main, after run()
// has returned.
void onSignal(int) {
    g_stop.store(true);
}

constexpr const char* kUsage =
    "usage: gsp2101-sim [--name CLIENT | --raw NODE] [--stats FILE] [--log FILE]\n"
    "                   [--exit-with-parent] [OPTIONS]\n"
    "\n"
    "A simulated GSP-2101 on the running JACK server (JACK_DEFAULT_SERVER picks\n"
    "one): MIDI ports CLIENT:gsp2101-in and CLIENT:gsp2101-out (CLIENT defaults\n"
    "to gsp2101-sim). Prints \"ready\" on stdout once the ports exist; ends on\n"
    "SIGTERM or SIGINT. Program dumps sent to it are stored until it ends.\n"
    "\n"
    "  --raw NODE    be the device behind a MIDI interface instead: read requests\n"
    "                from the raw MIDI node NODE (e.g. /dev/snd/midiC0D0, the far\n"
    "                end of ALSA's \"VirMIDI 0-0\" port) and answer there; ends\n"
    "                with status 1 when the node fails\n"
    "  --stats FILE  at exit, write \"received N\" and \"sent N\" (bytes) to FILE\n"
    "  --log FILE    write every MIDI event received, in hex, one per line, and\n"
    "                what the device did with each message it did not answer\n"
    "                (\"stored program N: ...\" or \"ignored: ...\")\n"
    "  --exit-with-parent  end when the process that started it ends (tests)\n"
    "\n"
    "OPTIONS: one comma-separated string, as in KELVARA_SIM. PROGRAMS is a list\n"
    "of program numbers 1-256 and ranges joined by '+', e.g. 3 or 3-9 or 3+7+10-20;\n"
    "an option without =PROGRAMS applies to every program.\n"
    "  instant               no cable time (else 31,250 bit/s)\n"
    "  silent[=PROGRAMS]     never answer\n"
    "  silent-from=N         never answer program N or any later one\n"
    "  single-block[=PROGRAMS]  answer with the dump alone\n"
    "  not-dump[=PROGRAMS]   answer with an error reply in place of the dump\n"
    "  no-packet[=PROGRAMS]  leave out the user-algorithm packet\n"
    "  unrelated[=PROGRAMS]  another maker's message between acknowledgement and dump\n"
    "  oversize[=PROGRAMS]   a 70,000-byte packet after the dump, always\n"
    "  late=MS[@PROGRAMS]    start answering MS milliseconds late\n"
    "  lose[=PROGRAMS]       (KELVARA_SIM only) the first answer loses bytes of its dump\n"
    "  flip[=PROGRAMS]       the first answer has one byte of its dump changed\n"
    "  splice[=PROGRAMS]     another sender's note on inside the first answer's dump\n"
    "  splice-every[=PROGRAMS]  the same in every answer's dump\n"
    "  chatter=MS            (KELVARA_SIM only) another sender's note every MS ms\n"
    "  bad-store[=PROGRAMS]  a dump received is stored with one byte changed\n"
    "  seed=N,faults=P       with chance P per request, one random misbehaviour\n";

// Writes the traffic counts when asked to; false when the file cannot be written.
template <typename Device>
bool writeStats(const std::string& path, const Device& device) {
    // An empty path, as when --stats is absent, counts as success, and the short circuit then
    // leaves the file system alone. Device may be either class, since both offer the two byte
    // counts.
    if (path.empty() ||
        kelvara::sim::writeStatsFile(path, device.bytesReceived(), device.bytesSent()))
        return true;
    std::fprintf(stderr, "gsp2101-sim: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

// Reads the arguments, turns down options that make no sense here, installs the signal handlers,
// then runs one device until it is told to stop. The status is 2 for a bad argument or option, 1
// when the device cannot be opened, the raw node fails or the stats cannot be written, and 0
// otherwise.
int main(int argc, char** argv) {
    // Runs before anything is opened: the system hands out the lowest free descriptor, so with
    // stdout closed by the parent, a log or MIDI node could otherwise become descriptor 1 and
    // receive the "ready" line.
    openClosedStandardStreams();
    std::string clientName = "gsp2101-sim";
    std::string statsPath;
    std::string logPath;
    std::string rawNode;
    std::string optionText;
    bool exitWithParent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A switch that needs a value but comes last fails its own test and, as it starts with
        // '-', falls through to the error branch: a final "--log" ends with status 2.
        const bool hasNext = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--name" && hasNext) {
            // The increment consumes the value whatever it looks like, so "--name --log" names the
            // client "--log".
            clientName = argv[++i];
        } else if (arg == "--raw" && hasNext) {
            rawNode = argv[++i];
        } else if (arg == "--stats" && hasNext) {
            statsPath = argv[++i];
        } else if (arg == "--log" && hasNext) {
            logPath = argv[++i];
        } else if (arg == "--exit-with-parent") {
            exitWithParent = true;
        } else if (!arg.empty() && arg[0] != '-' && optionText.empty()) {
            // Only one bare argument is taken, so options must be joined by commas:
            // "instant,silent=3" works, while "instant silent=3" is refused at the second word.
            optionText = arg;
        } else {
            std::fprintf(stderr, "gsp2101-sim: unexpected argument '%s' (see --help)\n",
                         arg.c_str());
            return 2;
        }
    }
    // The options are checked before a device is made, so a mistake in them registers no port and
    // leaves an existing log file untruncated.
    std::string error;
    const auto options = kelvara::sim::parseSimOptions(optionText, &error);
    if (!options) {
        std::fprintf(stderr, "gsp2101-sim: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (!options->lose.empty()) {
        // In the process, the simulated driver reports the loss where it
        // makes the hole. Over JACK or a raw node nothing would tell the
        // receiving side, and a dump with a hole would pass for a whole one.
        std::fprintf(stderr,
                     "gsp2101-sim: lose: only for the device in the process (KELVARA_SIM); over "
                     "JACK, stop the receiving program to lose bytes (see --help)\n");
        return 2;
    }
    if (options->chatterMs != 0) {
        // The other sender is the simulated driver's; over JACK, connect a
        // second client to the receiving port instead.
        std::fprintf(stderr,
                     "gsp2101-sim: chatter: only for the device in the process (KELVARA_SIM); "
                     "over JACK, connect another client to the receiving port (see --help)\n");
        return 2;
    }

    // The handlers are in place before "ready" is printed, so a test may send SIGTERM as soon as
    // it reads that line and still get its stats file. A signal during the raw device's ppoll
    // makes it return EINTR, which run() accepts, so the flag is seen without waiting out the
    // timeout.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    // run() compares getppid() with this id on each pass; the value changes when the parent ends
    // and the process is adopted by another. 0 switches the check off.
    const pid_t parent = exitWithParent ? getppid() : 0;
    if (!rawNode.empty()) {
        kelvara::sim::RawDevice device(*options, logPath);
        if (!device.open(rawNode))
            return 1;
        std::printf("ready\n");
        // Stdout is fully buffered when it is a pipe, so without the flush a waiting parent would
        // not see the line until exit.
        std::fflush(stdout);
        const bool ran = device.run(g_stop, parent);
        // writeStats stands first so that the counts are written even when the node failed; with
        // the operands swapped, the short circuit would skip the file.
        return writeStats(statsPath, device) && ran ? 0 : 1;
    }

    // Declared outside the block so that it outlives the device, whose destructor closes the
    // client.
    int status = 0;
    {
        kelvara::sim::JackDevice device(*options, logPath);
        if (!device.open(clientName))
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        // This run() returns nothing, so a server that goes away ends the program like a stop
        // signal does, and only the stats file can still change the status.
        device.run(g_stop, parent);
        if (!writeStats(statsPath, device))
            status = 1;
    }  // the client closes here, before the process ends
    return status;
}
