// The current clock, and GetTickCount and Sleep on top of it.
#include <mutex>
#include <utility>

#include "platform/clock/clock.h"
#include "platform/clock/system_clock.h"

namespace kelvara::platform {
namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock;
    return clock;
}

const std::shared_ptr<Clock>& systemClock() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

}  // namespace

// The reference stays valid while the clock is installed: whoever replaces a
// clock does so when nothing is using the old one any more (a test between
// its cases).
Clock& clock() {
    return *sharedClock();
}

std::shared_ptr<Clock> sharedClock() {
    std::lock_guard lock(registryMutex());
    if (installed()) {
        return installed();
    }
    return systemClock();
}

void installClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(registryMutex());
    installed() = std::move(clock);
}

}  // namespace kelvara::platform

std::uint32_t GetTickCount() {
    return kelvara::platform::clock().tickCount();
}

void Sleep(std::uint32_t ms) {
    kelvara::platform::clock().sleep(ms);
}
