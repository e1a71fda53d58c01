/*
 * Turns JACK's port notifications into one recorded reason and a wake-up. attach() stores the
 * client and the port before it registers the callbacks that use them. Both callbacks return
 * without effect while no device is watched.
 */
#include "platform/midi/drivers/jack/device_watch.h"

namespace kelvara::midi::jack {

void DeviceWatch::attach(jack_client_t* client, jack_port_t* ours) {
    client_ = client;
    ours_ = ours;
    jack_set_port_registration_callback(client, &DeviceWatch::registration, this);
    jack_set_port_connect_callback(client, &DeviceWatch::connection, this);
}

void DeviceWatch::registration(jack_port_id_t port, int registered, void* self) {
    auto* watch = static_cast<DeviceWatch*>(self);
    const jack_port_t* device = watch->device_.load(std::memory_order_acquire);
    if (registered == 0 && device != nullptr && jack_port_by_id(watch->client_, port) == device)
        watch->note(Gone::Port);
}

void DeviceWatch::connection(jack_port_id_t a, jack_port_id_t b, int connected, void* self) {
    auto* watch = static_cast<DeviceWatch*>(self);
    const jack_port_t* device = watch->device_.load(std::memory_order_acquire);
    if (connected != 0 || device == nullptr)
        return;
    const jack_port_t* first = jack_port_by_id(watch->client_, a);
    const jack_port_t* second = jack_port_by_id(watch->client_, b);
    // Tried in both orders: the device is the source of an input connection and the destination of
    // an output one.
    if ((first == watch->ours_ && second == device) || (first == device && second == watch->ours_))
        watch->note(Gone::Connection);
}

void DeviceWatch::note(Gone what) {
    Gone none = Gone::None;
    // The first loss noted stays: a later one finds the value no longer None, changes nothing and
    // posts no second wake-up.
    if (gone_.compare_exchange_strong(none, what, std::memory_order_acq_rel))
        wake_.post();
}

}  // namespace kelvara::midi::jack
