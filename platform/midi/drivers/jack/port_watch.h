// JACK's watch of its ports: tells when they may have changed (a port
// registered or unregistered: a program started or ended, a bridge's
// device plugged in or out), for a list that follows them. A client of its
// own with no port, "kelvara-watch", whose port registration callback (on
// JACK's notification thread, never the real-time one) calls `changed`.
#pragma once

#include <functional>
#include <memory>

#include "platform/midi/endpoints/port_watch.h"

namespace kelvara::midi::jack {

// The watch, or null where no JACK server answers.
std::unique_ptr<PortWatch> watchPorts(std::function<void()> changed);

}  // namespace kelvara::midi::jack
