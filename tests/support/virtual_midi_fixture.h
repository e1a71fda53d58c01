// A test of a run on virtual time: the clock installed for the test, and
// either the simulated device behind the real service layer or the
// scripted service, whichever the test asks for. Torn down in the order
// the service layer needs: the service goes before the clock it runs on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exchange/stop_flag.h"
#include "platform/clock/clock.h"
#include "platform/midi/winmm/midi_service.h"
#include "tests/support/scripted_service.h"
#include "tests/support/simulated_device.h"
#include "tests/support/virtual_clock.h"

namespace kelvara::test {

class VirtualMidiFixture : public ::testing::Test {
  protected:
    VirtualMidiFixture() {
        platform::installClock(clock);
        g_stopRequested = 0;
    }
    ~VirtualMidiFixture() override {
        device.reset();
        if (scripted) {
            scripted->onSent(nullptr);
        }
        clock->setSettleHook(nullptr);
        midi::installService(nullptr);
        scripted.reset();
        platform::installClock(nullptr);
    }

    // The simulated device, with options as KELVARA_SIM takes them.
    void useDevice(const std::string& options) {
        device = std::make_unique<SimulatedDevice>(clock, options);
        sim = &device->driver();
    }

    void useScriptedService() {
        scripted = std::make_shared<midi::ScriptedService>();
        clock->setSettleHook([s = scripted.get()] { s->waitIdle(); });
        midi::installService(scripted);
    }

    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    std::unique_ptr<SimulatedDevice> device;
    midi::SimDriver* sim = nullptr;
    std::shared_ptr<midi::ScriptedService> scripted;
};

}  // namespace kelvara::test
