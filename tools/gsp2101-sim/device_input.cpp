#include "tools/gsp2101-sim/device_input.h"

#include <algorithm>
#include <string>

#include "tools/gsp2101-sim/hex_text.h"

namespace kelvara::sim {

void DeviceInput::receive(std::span<const std::uint8_t> bytes, std::uint64_t cameUs) {
    if (log_.is_open())
        log_ << hexText(bytes) << '\n' << std::flush;
    // The device hears a message once its last byte has crossed; what it
    // answers waits for that.
    std::uint64_t heardUs = cameUs;
    if (!instant_) {
        heardUs = std::max(cameUs, inboundFreeUs_) + bytes.size() * Cable::kMicrosPerByte;
        inboundFreeUs_ = heardUs;
    }
    cable_.enqueue(heardUs, model_.receive(bytes));
    for (const std::string& note : model_.takeNotes()) {
        if (log_.is_open())
            log_ << note << '\n' << std::flush;
    }
}

}  // namespace kelvara::sim
