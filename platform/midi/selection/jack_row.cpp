// JACK's row: our own client on libjack.
#include "platform/midi/drivers/jack/driver.h"
#include "platform/midi/drivers/jack/port_listing.h"
#include "platform/midi/drivers/jack/port_watch.h"
#include "platform/midi/selection/driver_rows.h"

namespace kelvara::midi {
namespace {

// The client base name comes from a constant, not from the selection, so a user cannot change it
// there.
std::unique_ptr<MidiDriver> jackDriver(const PortSelection& selection) {
    return std::make_unique<JackDriver>(selection.input, selection.output, kJackClientBase);
}

}  // namespace

// A non-null driver function is what makes the automatic choice try JACK, after ALSA in the
// table's order.
DriverRow jackRow() {
    return {DriverKind::Jack, "jack",  "JACK",  nullptr,          &jackDriver,
            &jack::listPorts, nullptr, nullptr, &jack::watchPorts};
}

}  // namespace kelvara::midi
