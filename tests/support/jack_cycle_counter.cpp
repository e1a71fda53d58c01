/*
 * JACK's own thread raises an atomic counter once per process callback, while the test's thread
 * polls it until it has risen far enough or time runs out.
 */
#include "tests/support/jack_cycle_counter.h"

#include <jack/jack.h>

#include <thread>

namespace kelvara::test {

JackCycleCounter::JackCycleCounter(const std::string& name) {
    jack_status_t status{};
    client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr)
        return;
    jack_set_process_callback(client_, &JackCycleCounter::process, this);
    if (jack_activate(client_) != 0) {
        jack_client_close(client_);
        // Null makes ok() false and keeps the destructor from closing the client a second time.
        client_ = nullptr;
    }
}

JackCycleCounter::~JackCycleCounter() {
    if (client_ != nullptr) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

int JackCycleCounter::process(std::uint32_t, void* self) {
    static_cast<JackCycleCounter*>(self)->cycles_.fetch_add(1);
    return 0;
}

bool JackCycleCounter::waitForCycles(std::uint64_t count, std::chrono::milliseconds limit) const {
    // Counted from the moment of the call: at 40 cycles, a count of 3 waits for 43. Without a
    // server the counter stays at 0, so any count above 0 runs into the limit.
    const std::uint64_t until = cycles_.load() + count;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (cycles_.load() < until) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kelvara::test
