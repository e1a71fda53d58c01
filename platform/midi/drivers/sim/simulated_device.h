// The device on the other end of the simulated driver's cables, as the
// driver sees it: bytes go in, replies come out, each after its delay. The
// driver brings the time and the cables (cable.h); which device it is, and
// how it answers, is the device's own matter, offered from above by the
// program (offerSimulatedDevice) before any port is listed or opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvara::sim {

using Bytes = std::vector<std::uint8_t>;

struct Reply {
    Reply() = default;
    Reply(std::uint32_t delay, Bytes message, std::optional<std::size_t> loss = std::nullopt)
        : delayMs(delay), bytes(std::move(message)), lossAt(loss) {}

    std::uint32_t delayMs = 0;  // wait before it starts, after what comes before it
    Bytes bytes;
    // Bytes were lost here, between bytes[0, lossAt) and the rest: what the
    // receiving driver would report as a loss at that point.
    std::optional<std::size_t> lossAt;
};

class SimulatedDevice {
  public:
    virtual ~SimulatedDevice() = default;

    // The answers to the messages completed by these bytes, in order.
    virtual std::vector<Reply> receive(std::span<const std::uint8_t> bytes) = 0;
    // What the device did with the messages it did not answer since the
    // last call, one line each, for its log.
    virtual std::vector<std::string> takeNotes() = 0;
    virtual std::uint64_t bytesReceived() const = 0;
};

// A device made from its options, and how its cables behave.
struct SimulatedSetup {
    std::unique_ptr<SimulatedDevice> device;
    bool instant = false;  // no cable time: whole messages at once
    // Another sender on the device's line, every chatterMs while the input
    // is open (0: none).
    std::uint32_t chatterMs = 0;
};

// The device the simulated driver simulates: the name of its ports, and
// how one is made from an option text (KELVARA_SIM); empty and a reason in
// *error when the text is not valid.
struct SimulatedDeviceKind {
    std::string portName;
    std::function<std::optional<SimulatedSetup>(std::string_view options, std::string* error)> make;
};

// Offered once, as the program starts; the simulated driver has no ports
// until then. A kind without `make` withdraws the offer.
void offerSimulatedDevice(SimulatedDeviceKind kind);
// Null when none was offered.
std::shared_ptr<const SimulatedDeviceKind> offeredSimulatedDevice();

}  // namespace kelvara::sim
