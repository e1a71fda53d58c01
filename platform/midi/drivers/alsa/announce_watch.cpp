/*
 * Runs a thread that sleeps in poll() on the sequencer and a wake-up descriptor, drains the
 * waiting announcements and reports them with one call. start() finishes the subscription before
 * the thread exists; the destructor stops and joins it.
 */
#include "platform/midi/drivers/alsa/announce_watch.h"

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/midi/drivers/alsa/announce.h"
#include "platform/midi/drivers/alsa/port_names.h"
#include "platform/midi/drivers/alsa/seq_client.h"

namespace kelvara::midi::alsa {

std::unique_ptr<AnnounceWatch> AnnounceWatch::start(std::function<void()> changed) {
    std::string reason;
    auto client = SeqClient::open(kAlsaClientName, reason);
    if (!client)
        return nullptr;
    snd_seq_t* seq = client->get();
    const int port = snd_seq_create_simple_port(seq, "watch", SND_SEQ_PORT_CAP_WRITE,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0 || snd_seq_connect_from(seq, port, kSystemClient, kAnnouncePort) < 0)
        return nullptr;
    // The thread reads until nothing is left; a blocking read would hold it there, deaf to the
    // wake-up.
    snd_seq_nonblock(seq, 1);
    return std::unique_ptr<AnnounceWatch>(new AnnounceWatch(std::move(client), std::move(changed)));
}

AnnounceWatch::AnnounceWatch(std::unique_ptr<SeqClient> client, std::function<void()> changed)
    : client_(std::move(client)), changed_(std::move(changed)) {
    // Started in the body, when the members run() uses are already initialised.
    thread_ = std::thread([this] { run(); });
}

AnnounceWatch::~AnnounceWatch() {
    // The flag goes first, so the thread finds it set once woken; the join keeps client_ alive
    // until run() has ended.
    std::atomic_ref<bool>(stop_).store(true);
    wake_.post();
    thread_.join();
}

std::unique_ptr<PortWatch> watchPorts(std::function<void()> changed) {
    return AnnounceWatch::start(std::move(changed));
}

void AnnounceWatch::run() {
    snd_seq_t* seq = client_->get();
    const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
    // One slot more than the sequencer needs, for the wake-up.
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    snd_seq_poll_descriptors(seq, fds.data(), static_cast<unsigned>(count), POLLIN);
    fds.back() = {wake_.fd(), POLLIN, 0};
    while (!std::atomic_ref<bool>(stop_).load()) {
        bool changed = false;
        for (;;) {
            snd_seq_event_t* event = nullptr;
            const int result = snd_seq_event_input(seq, &event);
            if (result == -ENOSPC) {
                changed = true;  // announcements were dropped: list again to be sure
                continue;
            }
            if (result < 0 || event == nullptr)
                break;
            changed = changed || changesPorts(*event);
        }
        if (changed)
            changed_();
        while (poll(fds.data(), fds.size(), -1) < 0 && errno == EINTR) {
        }
        // Cleared before the flag is read again: a stop posted later leaves the descriptor
        // readable, and the next poll() returns at once.
        wake_.clear();
    }
}

}  // namespace kelvara::midi::alsa
