// The simulated device behind a MIDI interface: it reads the bytes sent to
// it from a raw MIDI node (such as /dev/snd/midiC0D0, the far end of a
// "Virtual Raw MIDI" sequencer port) and writes its answers there, both
// ways at cable speed: a request is heard once its last byte has crossed,
// and each answer byte is written once it has crossed.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "device/gsp2101/simulated/device_model.h"
#include "platform/midi/drivers/sim/cable.h"
#include "tools/gsp2101-sim/answer_hold.h"
#include "tools/gsp2101-sim/device_input.h"

namespace kelvara::sim {

class RawDevice {
  public:
    RawDevice(SimOptions options, std::string logPath, std::vector<HoldPoint> holds);
    ~RawDevice();

    RawDevice(const RawDevice&) = delete;
    RawDevice& operator=(const RawDevice&) = delete;

    // Opens the node for reading and writing; false with a reason on stderr.
    bool open(const std::string& node);
    // Runs the device until `stop` is set, the node fails (the interface
    // went away), or (when parent is not 0) the process `parent` has ended.
    // False when the node failed. `release` set lets a held answer go on
    // (and is cleared).
    bool run(const std::atomic<bool>& stop, std::atomic<bool>& release, pid_t parent);

    std::uint64_t bytesReceived() const { return model_.bytesReceived(); }
    std::uint64_t bytesSent() const { return sent_; }

  private:
    std::uint64_t nowUs() const;
    bool readArrived();
    bool writeCrossed();

    DeviceModel model_;
    Cable cable_;
    AnswerHold hold_;
    bool instant_;
    std::ofstream log_;
    DeviceInput input_;
    std::string node_;
    int fd_ = -1;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    Bytes unwritten_;  // crossed, but the node took it only in part
    std::uint64_t sent_ = 0;
};

}  // namespace kelvara::sim
