// The automatic choice of driver: each open tries the drivers in order and
// takes the first that opens; when none does, their reasons go out joined
// into one line. Input and output choose each for itself, so each may end
// up on another driver.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/service/midi_driver.h"

namespace kelvara::midi {

class FirstAvailableDriver final : public MidiDriver {
  public:
    explicit FirstAvailableDriver(std::vector<std::unique_ptr<MidiDriver>> drivers);
    ~FirstAvailableDriver() override;

    MMRESULT openInput(MidiInputSink& sink) override;
    void closeInput() override;
    MMRESULT openOutput() override;
    void send(std::vector<std::uint8_t> message, std::function<void()> sent) override;
    void closeOutput() override;

  private:
    // Opens with each driver in turn until one succeeds; that one, or null.
    template <typename Open>
    MidiDriver* openFirst(bool input, Open open, MMRESULT& result);

    std::vector<std::unique_ptr<MidiDriver>> drivers_;
    std::mutex openMutex_;  // one open at a time gathers reasons
    std::string reasons_;   // of the open in progress
    MidiDriver* input_ = nullptr;
    MidiDriver* output_ = nullptr;
};

}  // namespace kelvara::midi
