#include "bench/program_wire.h"

#include <vector>

#include "platform/midi/drivers/sim/model/device_model.h"

namespace kelvara::bench {

ProgramWire programWire(int number) {
    const int index = number - 1;
    const std::vector<std::uint8_t> request{0xF0,
                                            0x00,
                                            0x00,
                                            0x10,
                                            0x00,
                                            0x41,
                                            0x01,
                                            static_cast<std::uint8_t>((index >> 7) & 0x01),
                                            static_cast<std::uint8_t>(index & 0x7F),
                                            0xF7};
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
