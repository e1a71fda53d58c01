/*
 * Keeps the one current offer behind a mutex. Both are function-local statics, so they exist by
 * their first use, even during static initialisation. Readers share ownership, so a kind in use
 * outlives its replacement.
 */
#include "platform/midi/drivers/sim/simulated_device.h"

#include <mutex>

namespace kelvara::sim {
namespace {

std::mutex& offerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const SimulatedDeviceKind>& offered() {
    static std::shared_ptr<const SimulatedDeviceKind> kind;
    return kind;
}

}  // namespace

void offerSimulatedDevice(SimulatedDeviceKind kind) {
    std::lock_guard lock(offerMutex());
    offered() = kind.make ? std::make_shared<const SimulatedDeviceKind>(std::move(kind)) : nullptr;
}

std::shared_ptr<const SimulatedDeviceKind> offeredSimulatedDevice() {
    std::lock_guard lock(offerMutex());
    return offered();
}

}  // namespace kelvara::sim
