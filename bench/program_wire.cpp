#include "bench/program_wire.h"

#include <vector>

#include "device/gsp2101/dump_message.h"
#include "device/gsp2101/simulated/device_model.h"

namespace kelvara::bench {

ProgramWire programWire(int number) {
    // The request exactly as the run sends it.
    const auto request = device::gsp2101::makeDumpRequest(static_cast<std::uint16_t>(number));
    sim::DeviceModel model{sim::SimOptions{}};
    const std::vector<sim::Reply> replies = model.receive(request);

    // A behaving device answers: acknowledgement, dump, then the packet if any.
    ProgramWire wire;
    wire.request = request.size();
    if (replies.size() > 0)
        wire.acknowledgement = replies[0].bytes.size();
    if (replies.size() > 1)
        wire.dump = replies[1].bytes.size();
    if (replies.size() > 2)
        wire.packet = replies[2].bytes.size();
    return wire;
}

}  // namespace kelvara::bench
