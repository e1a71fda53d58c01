// The MIDI ports' test bench: a scripted service and a virtual clock,
// installed for one test and settled together, so that every notification the
// service has posted is delivered before virtual time moves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/midi/winmm/midi_service.h"
#include "tests/support/scripted_service.h"
#include "tests/support/virtual_clock.h"

namespace kelvara::midi::testing {

using Bytes = std::vector<std::uint8_t>;
using Names = std::vector<std::string>;

class PortFixture : public ::testing::Test {
  protected:
    PortFixture() {
        installService(service);
        useClock(0);
    }
    ~PortFixture() override {
        installService(nullptr);
        platform::installClock(nullptr);
    }

    // A fresh virtual clock starting at startTick.
    void useClock(std::uint32_t startTick) {
        clock = std::make_shared<platform::VirtualClock>(startTick);
        clock->setSettleHook([s = service.get()] { s->waitIdle(); });
        platform::installClock(clock);
    }

    // Virtual milliseconds since `start`, across a wrap too.
    std::uint32_t since(std::uint32_t start) const { return clock->now() - start; }

    std::size_t count(const std::string& name) const {
        const Names names = service->callNames();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    }

    static Bytes bytesOf(const midihdr_tag* header) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(header->lpData);
        return Bytes(data, data + header->dwBytesRecorded);
    }

    std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
    std::shared_ptr<platform::VirtualClock> clock;
};

}  // namespace kelvara::midi::testing
