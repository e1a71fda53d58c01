#include "platform/midi/drivers/alsa/driver.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/midi/drivers/alsa/event_bytes.h"
#include "platform/midi/drivers/alsa/event_source.h"
#include "platform/midi/drivers/alsa/port_listing.h"
#include "platform/midi/drivers/alsa/port_names.h"
#include "platform/midi/drivers/alsa/seq_client.h"
#include "platform/midi/endpoints/port_choice.h"
#include "platform/midi/winmm/midi_bytes.h"

namespace kelvara::midi {

using alsa::LinkNews;
using alsa::SeqClient;
using Clock = std::chrono::steady_clock;

namespace {

constexpr unsigned kPortType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
// The input port takes subscriptions (the device's, and anyone's who wants
// to feed it). The output port is written to only by the announce port: it
// takes no subscription to write to it, so listings do not show it as a
// port to send to.
constexpr unsigned kInputCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned kOutputCaps =
    SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE;

// A System Exclusive message goes out in pieces of this many bytes, never
// more than kLeadBytes ahead of the cable: an interface's buffer (the
// kernel's raw MIDI buffer, 4 KB) then never holds more than that.
constexpr std::size_t kPieceBytes = 256;
constexpr std::uint64_t kLeadBytes = 1024;
// Read errors in a row, other than the pool's overflow, after which the
// sequencer is taken as failed.
constexpr int kErrorLimit = 100;

alsa::InputPoolChoice poolFromEnvironment(int asked) {
    if (asked > 0)
        return {std::min(asked, AlsaDriver::kInputPool), {}};
    return alsa::inputPoolFrom(std::getenv("KELVARA_ALSA_INPUT_POOL"));
}

std::vector<pollfd> pollSet(snd_seq_t* seq, const alsa::WakeFd& wake) {
    const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    snd_seq_poll_descriptors(seq, fds.data(), static_cast<unsigned>(count), POLLIN);
    fds.back() = {wake.fd(), POLLIN, 0};
    return fds;
}

void pollFor(std::vector<pollfd>& fds, int timeoutMs) {
    while (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno == EINTR) {
        // a signal came: wait on
    }
}

}  // namespace

AlsaDriver::AlsaDriver(std::string inputName, std::string outputName, int inputPool)
    : inputName_(std::move(inputName)),
      outputName_(std::move(outputName)),
      inputPool_(poolFromEnvironment(inputPool)) {}

AlsaDriver::~AlsaDriver() {
    closeInput();
    closeOutput();
}

MMRESULT AlsaDriver::refuseOpen(bool input, const std::string& reason) {
    refuse(input, "ALSA: " + reason);
    return (input ? inputName_ : outputName_).empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
}

bool AlsaDriver::openDirection(bool input, Direction& direction, std::string& reason) {
    if (input && !inputPool_.problem.empty()) {
        reason = inputPool_.problem;
        return false;
    }
    if (!(input ? inputWake_ : outputWake_).valid()) {
        reason = "cannot make a wake-up for the ALSA client";
        return false;
    }
    auto client = SeqClient::open(kAlsaClientName, reason);
    if (!client)
        return false;
    snd_seq_t* seq = client->get();

    const alsa::ListedPorts listed = alsa::listPortsOf(seq);
    std::vector<PortInfo> inputs;
    std::vector<PortInfo> outputs;
    for (const auto& port : listed.inputs) inputs.push_back(port.info);
    for (const auto& port : listed.outputs) outputs.push_back(port.info);
    const PortChoice choice = choosePorts(inputs, outputs, inputName_, outputName_);
    const std::optional<std::size_t> index = input ? choice.input : choice.output;
    if (!index) {
        reason = input ? choice.inputProblem : choice.outputProblem;
        return false;
    }
    const alsa::ListedPort& device = (input ? listed.inputs : listed.outputs)[*index];

    const int port = snd_seq_create_simple_port(seq, input ? "in" : "out",
                                                input ? kInputCaps : kOutputCaps, kPortType);
    if (port < 0) {
        reason = std::string("cannot create the port of client ") + kAlsaClientName + " (" +
                 snd_strerror(port) + ")";
        return false;
    }
    if (input) {
        // A larger pool holds a longer answer while the process cannot read
        // (stopped, or busy). One the kernel did not take is said: a run
        // on a pool smaller than meant loses input it would have kept.
        if (auto problem = alsa::applyInputPool(seq, inputPool_.cells)) {
            reason = std::move(*problem);
            return false;
        }
    }
    // The announcements first: a device that goes after the subscription
    // below is then always heard of.
    if (const int err = snd_seq_connect_from(seq, port, alsa::kSystemClient, alsa::kAnnouncePort);
        err < 0) {
        reason = std::string("cannot follow the ALSA announce port (") + snd_strerror(err) + ")";
        return false;
    }
    const snd_seq_addr_t ours{static_cast<unsigned char>(client->id()),
                              static_cast<unsigned char>(port)};
    const int err =
        input ? snd_seq_connect_from(seq, port, device.address.client, device.address.port)
              : snd_seq_connect_to(seq, port, device.address.client, device.address.port);
    const std::string ourName = std::string(kAlsaClientName) + (input ? ":in" : ":out");
    if (err < 0) {
        reason =
            "cannot connect " +
            (input ? device.info.name + " to " + ourName : ourName + " to " + device.info.name) +
            " (" + snd_strerror(err) + ")";
        return false;
    }
    if (input)
        snd_seq_nonblock(seq, 1);
    direction.link = input ? alsa::WatchedLink{device.address, ours, device.address}
                           : alsa::WatchedLink{ours, device.address, device.address};
    direction.device = device.info.name;
    direction.port = port;
    direction.client = std::move(client);
    return true;
}

void AlsaDriver::reportIfGone(bool input, const Direction& direction, const snd_seq_event_t& event,
                              bool& told) {
    if (told)
        return;
    const LinkNews news = alsa::newsOf(event, direction.link);
    if (news == LinkNews::None)
        return;
    told = true;
    reportDisconnected(input, news == LinkNews::PortGone
                                  ? "ALSA: " + direction.device + " is gone"
                                  : "ALSA: the connection to " + direction.device + " was removed");
}

// ---- input -------------------------------------------------------------------

MMRESULT AlsaDriver::openInput(MidiInputSink& sink) {
    std::lock_guard lock(inputMutex_);
    if (input_.client)
        return MMSYSERR_ALLOCATED;
    std::string reason;
    Direction opened;
    if (!openDirection(true, opened, reason))
        return refuseOpen(true, reason);
    input_ = std::move(opened);
    inputWake_.clear();
    stopRead_ = false;
    reader_ = std::thread([this, sink = &sink] { readLoop(sink); });
    reportOpened(true, {DriverKind::Alsa, input_.device});
    return MMSYSERR_NOERROR;
}

void AlsaDriver::readLoop(MidiInputSink* sink) {
    snd_seq_t* seq = input_.client->get();
    std::vector<pollfd> fds = pollSet(seq, inputWake_);
    alsa::EventBytes bytes;
    bool lossTold = false;  // an overflow reported several times in a row is one loss
    bool goneTold = false;
    bool failed = false;
    int errors = 0;
    std::uint64_t failuresTold = sendFailures_.load();
    for (;;) {
        while (!failed) {
            snd_seq_event_t* event = nullptr;
            const int result = snd_seq_event_input(seq, &event);
            if (result == -EAGAIN)
                break;
            if (result == -ENOSPC) {
                // The kernel's pool for this client ran out: it dropped what
                // it held, and the event that did not fit.
                if (!lossTold)
                    sink->dataLost();
                lossTold = true;
                continue;
            }
            if (result < 0 || event == nullptr) {
                if (++errors >= kErrorLimit) {
                    failed = true;
                    sink->dataLost();
                    if (!goneTold) {
                        goneTold = true;
                        reportDisconnected(true, "ALSA: the sequencer stopped giving input (" +
                                                     std::string(snd_strerror(result)) + ")");
                    }
                }
                break;
            }
            errors = 0;
            if (alsa::isAnnouncement(*event)) {
                reportIfGone(true, input_, *event, goneTold);
                continue;
            }
            if (!alsa::comesFrom(*event, input_.link.device)) {
                // Anyone may subscribe to our port (or write to it
                // directly); only the device's own events are its answer.
                continue;
            }
            if (const auto data = bytes.of(*event); !data.empty()) {
                sink->receive(data);
                lossTold = false;
            }
        }
        // A message that did not go out may have been answered in part.
        if (const std::uint64_t failures = sendFailures_.load(); failures != failuresTold) {
            failuresTold = failures;
            sink->dataLost();
        }
        if (stopRead_.load())
            return;
        if (failed && fds.size() > 1)
            fds.erase(fds.begin(), fds.end() - 1);  // the wake-up alone
        pollFor(fds, -1);
        inputWake_.clear();
    }
}

void AlsaDriver::closeInput() {
    std::lock_guard lock(inputMutex_);
    if (!input_.client)
        return;
    stopRead_ = true;
    inputWake_.post();
    reader_.join();
    input_ = {};  // closing the client ends its subscriptions
}

// ---- output ------------------------------------------------------------------

MMRESULT AlsaDriver::openOutput() {
    std::lock_guard lock(outputMutex_);
    if (output_.client)
        return MMSYSERR_ALLOCATED;
    std::string reason;
    Direction opened;
    if (!openDirection(false, opened, reason))
        return refuseOpen(false, reason);
    output_ = std::move(opened);
    {
        std::lock_guard queueLock(sendMutex_);
        sendQueue_.clear();
    }
    outputWake_.clear();
    sender_.start([this] { sendLoop(); });
    reportOpened(false, {DriverKind::Alsa, output_.device});
    return MMSYSERR_NOERROR;
}

void AlsaDriver::send(std::vector<std::uint8_t> message, std::function<void()> sent) {
    {
        std::lock_guard lock(sendMutex_);
        sendQueue_.push_back({std::move(message), std::move(sent)});
    }
    outputWake_.post();
}

void AlsaDriver::waitOutput(int timeoutMs) {
    std::vector<pollfd> fds = pollSet(output_.client->get(), outputWake_);
    pollFor(fds, timeoutMs);
    outputWake_.clear();
}

void AlsaDriver::readOutputAnnouncements(bool& goneTold) {
    // The client writes blocking; it reads only what is there.
    snd_seq_t* seq = output_.client->get();
    snd_seq_nonblock(seq, 1);
    for (;;) {
        snd_seq_event_t* event = nullptr;
        const int result = snd_seq_event_input(seq, &event);
        if (result == -ENOSPC)
            continue;  // announcements dropped: nothing more to learn from them
        if (result < 0 || event == nullptr)
            break;
        reportIfGone(false, output_, *event, goneTold);
    }
    snd_seq_nonblock(seq, 0);
}

bool AlsaDriver::write(const std::vector<std::uint8_t>& message, bool& goneTold) {
    snd_seq_t* seq = output_.client->get();
    alsa::EventEncoder encoder;
    // When the cable would have sent what went before.
    Clock::time_point cableFree = Clock::now();
    return encoder.encode(message, kPieceBytes, [&](snd_seq_event_t& event) {
        for (;;) {
            const auto now = Clock::now();
            if (cableFree < now)
                cableFree = now;
            const auto lead = std::chrono::microseconds(kLeadBytes * kCableMicrosPerByte);
            if (cableFree - now <= lead || sender_.stopping())
                break;
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(cableFree - now - lead).count();
            waitOutput(static_cast<int>(wait));
            readOutputAnnouncements(goneTold);
        }
        if (sender_.stopping())
            return false;
        snd_seq_ev_set_source(&event, static_cast<unsigned char>(output_.port));
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        if (snd_seq_event_output_direct(seq, &event) < 0)
            return false;
        const std::size_t length =
            event.type == SND_SEQ_EVENT_SYSEX ? event.data.ext.len : std::size_t{3};
        cableFree += std::chrono::microseconds(length * kCableMicrosPerByte);
        return true;
    });
}

void AlsaDriver::sendLoop() {
    bool goneTold = false;
    while (!sender_.stopping()) {
        readOutputAnnouncements(goneTold);
        std::optional<OutgoingMessage> item;
        {
            std::lock_guard lock(sendMutex_);
            if (!sendQueue_.empty()) {
                item = std::move(sendQueue_.front());
                sendQueue_.pop_front();
            }
        }
        if (!item) {
            waitOutput(-1);
            continue;
        }
        if (!write(item->bytes, goneTold)) {
            if (sender_.stopping())
                return;
            // Not gone out whole: whatever answers it is not to be trusted.
            sendFailures_.fetch_add(1);
            inputWake_.post();
        }
        if (sender_.stopping())
            return;
        if (item->sent)
            item->sent();
    }
}

void AlsaDriver::closeOutput() {
    std::lock_guard lock(outputMutex_);
    if (!output_.client)
        return;
    sender_.stop([this] { outputWake_.post(); });
    {
        std::lock_guard queueLock(sendMutex_);
        sendQueue_.clear();
    }
    output_ = {};
}

}  // namespace kelvara::midi
