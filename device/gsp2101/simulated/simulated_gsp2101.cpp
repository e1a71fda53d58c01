/*
 * Parses the option string, builds the device model from it and registers this maker with the
 * simulated driver under the port name.
 */
#include "device/gsp2101/simulated/simulated_gsp2101.h"

#include <memory>

#include "device/gsp2101/simulated/device_model.h"
#include "device/gsp2101/simulated/sim_options.h"

namespace kelvara::sim {

std::optional<SimulatedSetup> makeSimulatedGsp2101(std::string_view options, std::string* error) {
    const std::optional<SimOptions> parsed = parseSimOptions(options, error);
    // The reason is already in *error, put there by parseSimOptions.
    if (!parsed) {
        return std::nullopt;
    }
    SimulatedSetup setup;
    setup.instant = parsed->instant;
    setup.chatterMs = parsed->chatterMs;
    // The model gets the whole set of options, including the two copied above.
    setup.device = std::make_unique<DeviceModel>(*parsed);
    return setup;
}

void offerSimulatedGsp2101() {
    offerSimulatedDevice({kSimulatedGsp2101PortName, &makeSimulatedGsp2101});
}

}  // namespace kelvara::sim
