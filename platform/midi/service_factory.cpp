// The environment's choice of MIDI driver, the way a user picks one in a
// control panel (the program itself reads no configuration):
//   KELVARA_MIDI=alsa             ALSA through RtMidi
//   KELVARA_MIDI=jack             JACK, our own client on libjack
//   KELVARA_MIDI unset or auto    ALSA when it opens and has ports, else JACK
//   KELVARA_MIDI=sim              the simulated device, options in KELVARA_SIM
//   KELVARA_MIDI_IN / _OUT        a part of the input / output port's name
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/clock/clock.h"
#include "platform/midi/drivers/jack/jack_driver.h"
#include "platform/midi/drivers/rtmidi/rtmidi_driver.h"
#include "platform/midi/drivers/sim/sim_driver.h"
#include "platform/midi/first_available_driver.h"
#include "platform/midi/refusing_service.h"
#include "platform/midi/service/standard_service.h"
#include "platform/midi/service_factory.h"

namespace kelvara::midi {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::shared_ptr<MidiService> simulatedService() {
    std::string error;
    const auto options = sim::parseSimOptions(variable("KELVARA_SIM"), &error);
    if (!options) {
        return std::make_shared<RefusingService>("KELVARA_SIM: " + error);
    }
    const std::shared_ptr<platform::Clock> clock = platform::sharedClock();
    auto service = std::make_shared<StandardService>(std::make_unique<SimDriver>(*options, clock));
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

std::shared_ptr<MidiService> createServiceFromEnvironment() {
    const std::string mode = lowered(variable("KELVARA_MIDI"));
    if (mode == "sim") {
        return simulatedService();
    }
    const std::string in = variable("KELVARA_MIDI_IN");
    const std::string out = variable("KELVARA_MIDI_OUT");
    const bool haveAlsa = rtMidiHasAlsa();
    auto alsa = [&] { return std::make_unique<RtMidiDriver>(in, out); };
    if (mode == "alsa") {
        if (!haveAlsa) {
            return std::make_shared<RefusingService>("this build of RtMidi has no alsa support");
        }
        return std::make_shared<StandardService>(alsa());
    }
    if (mode == "jack") {
        return std::make_shared<StandardService>(std::make_unique<JackDriver>(in, out));
    }
    if (!mode.empty() && mode != "auto") {
        return std::make_shared<RefusingService>("KELVARA_MIDI=" + mode +
                                                 " is not one of alsa, jack, auto, sim");
    }
    std::vector<std::unique_ptr<MidiDriver>> drivers;
    if (haveAlsa)
        drivers.push_back(alsa());
    drivers.push_back(std::make_unique<JackDriver>(in, out));
    return std::make_shared<StandardService>(
        std::make_unique<FirstAvailableDriver>(std::move(drivers)));
}

}  // namespace kelvara::midi
