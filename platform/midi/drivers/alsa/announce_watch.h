// ALSA's watch of its ports: tells when they may have changed (a device
// plugged in or out, a program's port made or removed), for a list that
// follows them. A client of its own subscribed to the announce port, and a
// thread of its own that calls `changed` once for each batch of
// announcements. The client's port takes no subscriptions, so no listing
// shows it.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "platform/midi/drivers/alsa/wake_fd.h"
#include "platform/midi/endpoints/port_watch.h"

namespace kelvara::midi::alsa {

class SeqClient;

class AnnounceWatch final : public PortWatch {
  public:
    // Null where the sequencer cannot be opened (nothing will change).
    static std::unique_ptr<AnnounceWatch> start(std::function<void()> changed);
    // After it returns, `changed` is not called any more.
    ~AnnounceWatch() override;
    AnnounceWatch(const AnnounceWatch&) = delete;
    AnnounceWatch& operator=(const AnnounceWatch&) = delete;

  private:
    AnnounceWatch(std::unique_ptr<SeqClient> client, std::function<void()> changed);
    void run();

    std::unique_ptr<SeqClient> client_;
    std::function<void()> changed_;
    WakeFd wake_;
    bool stop_ = false;  // written before the wake-up, read after it
    std::thread thread_;
};

// For the driver table: the watch, or null.
std::unique_ptr<PortWatch> watchPorts(std::function<void()> changed);

}  // namespace kelvara::midi::alsa
