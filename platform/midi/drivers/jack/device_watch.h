// Watches, for one of the driver's clients, the device's port that the
// client's port is connected to: the port unregistered (the device's program
// ended or was killed) or the connection between the two broken (by anyone).
// JACK calls both callbacks from its notification thread, never the
// real-time one; they note what happened and wake the driver's thread, which
// reports it.
#pragma once

#include <jack/jack.h>

#include <atomic>

#include "platform/midi/drivers/jack/wake_up.h"

namespace kelvara::midi::jack {

class DeviceWatch {
  public:
    enum class Gone { None, Port, Connection };

    // `wake` outlives the watch.
    explicit DeviceWatch(WakeUp& wake) : wake_(wake) {}

    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // Sets the callbacks on `client` for its port `ours`; before it is activated.
    void attach(jack_client_t* client, jack_port_t* ours);
    // From the connection to `device` on; until then nothing is watched.
    void watch(jack_port_t* device) { device_.store(device, std::memory_order_release); }
    Gone gone() const { return gone_.load(std::memory_order_acquire); }

  private:
    static void registration(jack_port_id_t port, int registered, void* self);
    static void connection(jack_port_id_t a, jack_port_id_t b, int connected, void* self);
    void note(Gone what);

    WakeUp& wake_;
    jack_client_t* client_ = nullptr;
    jack_port_t* ours_ = nullptr;
    std::atomic<jack_port_t*> device_{nullptr};
    std::atomic<Gone> gone_{Gone::None};
};

}  // namespace kelvara::midi::jack
