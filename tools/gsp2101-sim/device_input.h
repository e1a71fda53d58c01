// What reaches the device's MIDI input, whatever carries it (JACK, a raw
// node): written to the log, heard once its last byte has crossed the
// cable (at once when the device is instant), and answered on the cable
// from then; what the device stored or ignored goes to the log too. Each
// answer is told to the hold with the program it answers.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <span>

#include "device/gsp2101/simulated/device_model.h"
#include "platform/midi/drivers/sim/cable.h"
#include "tools/gsp2101-sim/answer_hold.h"

namespace kelvara::sim {

class DeviceInput {
  public:
    DeviceInput(DeviceModel& model, Cable& cable, AnswerHold& hold, bool instant,
                std::ofstream& log)
        : model_(model), cable_(cable), hold_(hold), instant_(instant), log_(log) {}

    // `bytes` came in at cameUs (microseconds, the caller's clock).
    void receive(std::span<const std::uint8_t> bytes, std::uint64_t cameUs);

  private:
    DeviceModel& model_;
    Cable& cable_;
    AnswerHold& hold_;
    bool instant_;
    std::ofstream& log_;
    std::uint64_t inboundFreeUs_ = 0;      // when the last byte heard had crossed
    std::array<std::uint8_t, 10> last_{};  // the last bytes heard: the request answered
};

}  // namespace kelvara::sim
