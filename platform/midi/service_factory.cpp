// The service for a selection, the way a user picks a driver in a control
// panel:
//   driver alsa     ALSA, our own clients on libasound's sequencer
//   driver jack     JACK, our own clients on libjack
//   driver auto     each open: ALSA when it has a port for it, else JACK
//   driver sim      the simulated device, options in KELVARA_SIM
// and the input and output ports by a part of their names (empty: the
// default choice, platform/midi/port_choice.h).
#include "platform/midi/service_factory.h"

#include <cstdlib>
#include <string>

#include "platform/clock/clock.h"
#include "platform/midi/drivers/alsa/driver.h"
#include "platform/midi/drivers/jack/jack_driver.h"
#include "platform/midi/drivers/sim/sim_driver.h"
#include "platform/midi/first_available_driver.h"
#include "platform/midi/midi_ports.h"
#include "platform/midi/port_state.h"
#include "platform/midi/refusing_service.h"
#include "platform/midi/service/standard_service.h"

namespace kelvara::midi {
namespace {

std::shared_ptr<MidiService> refusing(std::string reason) {
    return std::make_shared<RefusingService>(std::move(reason), &state::recordRefused);
}

// The driver reports its opens to the ports' state.
std::shared_ptr<StandardService> serviceOver(std::unique_ptr<MidiDriver> driver) {
    driver->setRefusalHandler(&state::recordRefused);
    driver->setOpenedHandler(&state::recordOpened);
    return std::make_shared<StandardService>(std::move(driver));
}

std::shared_ptr<MidiService> simulatedService(const PortSelection& selection) {
    const char* text = std::getenv("KELVARA_SIM");
    std::string error;
    const auto options = sim::parseSimOptions(text != nullptr ? text : "", &error);
    if (!options)
        return refusing("KELVARA_SIM: " + error);
    const std::shared_ptr<platform::Clock> clock = platform::sharedClock();
    auto service = serviceOver(
        std::make_unique<SimDriver>(*options, clock, selection.input, selection.output));
    // On a clock whose time moves only when asked, it moves once the
    // notifications in flight have been delivered: the simulated device then
    // runs the same way every time. The system clock ignores this.
    std::weak_ptr<StandardService> weak = service;
    clock->setSettleHook([weak] {
        if (auto alive = weak.lock())
            alive->waitIdle();
    });
    return service;
}

}  // namespace

std::shared_ptr<MidiService> createService(const PortSelection& selection) {
    const std::string& driver = selection.driver;
    if (driver == "sim")
        return simulatedService(selection);
    auto jack = [&] {
        return std::make_unique<JackDriver>(selection.input, selection.output, kJackClientBase);
    };
    auto alsa = [&] { return std::make_unique<AlsaDriver>(selection.input, selection.output); };
    if (driver == "alsa")
        return serviceOver(alsa());
    if (driver == "jack")
        return serviceOver(jack());
    if (!driver.empty() && driver != "auto")
        return refusing("MIDI driver '" + driver + "' is not one of auto, alsa, jack, sim");
    std::vector<std::unique_ptr<MidiDriver>> drivers;
    drivers.push_back(alsa());
    drivers.push_back(jack());
    return serviceOver(std::make_unique<FirstAvailableDriver>(std::move(drivers)));
}

std::shared_ptr<MidiService> createServiceFromEnvironment() {
    return createService(effectiveSelection());
}

}  // namespace kelvara::midi
