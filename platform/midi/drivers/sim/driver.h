// The simulated device inside the process: the device the program offered
// (simulated_device.h) on the other end of a pair of simulated cables, timed
// by the current clock, so that it runs at cable speed on the system clock
// and deterministically on a virtual clock (its deliveries happen inside
// the clock's scheduled actions). With the option chatter=MS, another
// sender shares the input, as a second connection to a JACK port does: a
// note on or off every MS milliseconds, between the device's slices of
// bytes, while the input is open.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/midi/drivers/sim/cable.h"
#include "platform/midi/drivers/sim/port_listing.h"
#include "platform/midi/drivers/sim/simulated_device.h"
#include "platform/midi/service/midi_driver.h"

namespace kelvara::midi {

class SimDriver final : public MidiDriver {
  public:
    // The driver holds the clock: its timers never outlive it. A port name
    // given (a part of the name, any case) that the simulated device's port
    // does not match refuses that open, as every driver refuses a name that
    // matches none of its ports. `setup.device` is the device on the cables,
    // on ports named `portName`.
    SimDriver(sim::SimulatedSetup setup, std::string portName,
              std::shared_ptr<platform::Clock> clock, std::string inputName = {},
              std::string outputName = {});
    ~SimDriver() override;

    MMRESULT openInput(MidiInputSink& sink) override;
    void closeInput() override;
    MMRESULT openOutput() override;
    void send(std::vector<std::uint8_t> message, std::function<void()> sent) override;
    void closeOutput() override;

    // Bytes that crossed the cables: into the device, and out of it.
    struct Traffic {
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
    };
    Traffic traffic() const;

    // What the device did with the messages it did not answer, in order
    // (see SimulatedDevice::takeNotes). With KELVARA_DEBUG set, each is
    // also written to stderr.
    std::vector<std::string> deviceNotes() const;

  private:
    static constexpr std::uint64_t kTickUs = 10000;  // cable deliveries come in 10 ms slices

    void scheduleLocked(std::uint64_t delayUs, std::function<void()> action);
    void scheduleTickLocked();
    void requestArrived(const std::vector<std::uint8_t>& message, std::uint64_t session,
                        const std::function<void()>& sent);
    void tick();
    // The other sender's next note, for the input opened as `session`.
    void chatter(std::uint64_t session);
    std::uint64_t nowUsLocked();

    // Why the port named for that direction is not the device's; empty when
    // it is, or none was named.
    std::string nameProblem(bool input) const;

    const std::string portName_;
    const std::string inputName_;
    const std::string outputName_;
    const std::shared_ptr<platform::Clock> clockHeld_;
    platform::Clock& clock_;

    // Lock order: delivery_ before mutex_. delivery_ is held while the sink
    // or a `sent` runs, so that closing waits for one in progress.
    std::mutex delivery_;
    MidiInputSink* sink_ = nullptr;
    bool outputOpen_ = false;
    std::uint64_t outputSession_ = 0;
    std::uint64_t inputSession_ = 0;
    bool chatterNoteOn_ = true;

    mutable std::mutex mutex_;
    const std::unique_ptr<sim::SimulatedDevice> device_;
    sim::Cable cable_;
    bool instant_;
    const std::uint32_t chatterMs_;
    std::uint32_t lastTick_;
    std::uint64_t nowUs_ = 0;
    std::uint64_t requestLineFreeUs_ = 0;  // the cable into the device
    bool tickPending_ = false;
    bool shuttingDown_ = false;
    const bool debug_;
    std::vector<std::string> notes_;
    std::map<std::uint64_t, platform::Clock::TimerId> timers_;  // live actions by key
    std::uint64_t nextKey_ = 0;
};

}  // namespace kelvara::midi
