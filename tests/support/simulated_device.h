// The simulated device behind the real service layer, on a virtual clock,
// installed for as long as the object lives. Time moves only once every
// notification in flight has been delivered, so a run of seconds takes
// milliseconds and goes the same way every time.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "device/gsp2101/simulated/simulated_gsp2101.h"
#include "platform/clock/clock.h"
#include "platform/midi/drivers/sim/driver.h"
#include "platform/midi/service/standard_service.h"
#include "platform/midi/winmm/midi_service.h"
#include "tests/support/virtual_clock.h"

namespace kelvara::test {

class SimulatedDevice {
  public:
    // `options` as KELVARA_SIM takes them.
    SimulatedDevice(std::shared_ptr<platform::VirtualClock> clock, const std::string& options)
        : clock_(std::move(clock)) {
        std::string error;
        auto setup = sim::makeSimulatedGsp2101(options, &error);
        if (!setup) {
            throw std::invalid_argument("sim options: " + error);
        }
        auto driver = std::make_unique<midi::SimDriver>(std::move(*setup),
                                                        sim::kSimulatedGsp2101PortName, clock_);
        driver_ = driver.get();
        service_ = std::make_shared<midi::StandardService>(std::move(driver));
        clock_->setSettleHook([s = service_.get()] { s->waitIdle(); });
        midi::installService(service_);
    }
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;
    // The service goes before the clock it runs on.
    ~SimulatedDevice() {
        clock_->setSettleHook(nullptr);
        midi::installService(nullptr);
    }

    midi::SimDriver& driver() { return *driver_; }
    midi::StandardService& service() { return *service_; }

  private:
    std::shared_ptr<platform::VirtualClock> clock_;
    midi::SimDriver* driver_ = nullptr;
    std::shared_ptr<midi::StandardService> service_;
};

}  // namespace kelvara::test
