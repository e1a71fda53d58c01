/*
 * Carries MIDI messages to a device inside the process and its replies back, at cable pace, by
 * actions scheduled on the clock. A sent message arrives after its cable time; the replies are
 * then queued on the return cable, and a tick hands what has crossed to the sink and arranges the
 * next tick while bytes remain. delivery_ guards the sink and the open sessions, mutex_ the time,
 * cable, device and timers. Methods ending in Locked expect mutex_ to be held.
 */
#include "platform/midi/drivers/sim/driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "platform/midi/endpoints/port_choice.h"

namespace kelvara::midi {

SimDriver::SimDriver(sim::SimulatedSetup setup, std::string portName,
                     std::shared_ptr<platform::Clock> clock, std::string inputName,
                     std::string outputName)
    : portName_(std::move(portName)),
      inputName_(std::move(inputName)),
      outputName_(std::move(outputName)),
      clockHeld_(std::move(clock)),
      clock_(*clockHeld_),
      device_(std::move(setup.device)),
      cable_(setup.instant),
      instant_(setup.instant),
      chatterMs_(setup.chatterMs),
      lastTick_(clock_.tickCount()),
      debug_(std::getenv("KELVARA_DEBUG") != nullptr) {}

SimDriver::~SimDriver() {
    // Cancelling waits for a running action, and that action takes mutex_ to finish; so the ids
    // are copied under the lock and cancelled without it, or the two would wait for each other.
    std::vector<platform::Clock::TimerId> ids;
    {
        std::lock_guard lock(mutex_);
        shuttingDown_ = true;  // nothing schedules from here on
        for (const auto& [key, id] : timers_) ids.push_back(id);
    }
    for (const auto id : ids) {
        clock_.cancel(id);  // waits for one that is running
    }
}

std::uint64_t SimDriver::nowUsLocked() {
    const std::uint32_t tick = clock_.tickCount();
    // The unsigned 32-bit difference stays right when the tick count wraps: from 0xFFFFFFF0 to
    // 0x10 it is 32 ms, which adds 32000. This needs less than 2^32 ms between two calls.
    nowUs_ += std::uint64_t{static_cast<std::uint32_t>(tick - lastTick_)} * 1000;
    lastTick_ = tick;
    return nowUs_;
}

void SimDriver::scheduleLocked(std::uint64_t delayUs, std::function<void()> action) {
    if (shuttingDown_)
        return;
    const std::uint64_t key = nextKey_++;
    // Rounded up, so that no action is asked for before its time: 320 us becomes 1 ms, 2000 us
    // stays 2 ms.
    const auto delayMs = static_cast<std::uint32_t>((delayUs + 999) / 1000);
    // The action may start on the clock's thread before schedule() returns;
    // it erases its key under mutex_, which is held here until the key is in.
    timers_[key] = clock_.schedule(delayMs, [this, key, action = std::move(action)] {
        action();
        std::lock_guard lock(mutex_);
        timers_.erase(key);
    });
}

std::string SimDriver::nameProblem(bool input) const {
    // The device's one input and one output, as listings show them.
    PortInfo port;
    port.name = port.device = portName_;
    DriverPorts ports;
    ports.inputs = {port};
    ports.outputs = {port};
    const PortChoice choice = input ? choosePorts(ports.inputs, {}, inputName_, {})
                                    : choosePorts({}, ports.outputs, {}, outputName_);
    return input ? choice.inputProblem : choice.outputProblem;
}

MMRESULT SimDriver::openInput(MidiInputSink& sink) {
    if (const std::string problem = nameProblem(true); !problem.empty()) {
        refuse(true, std::string(driverName(DriverKind::Sim)) + ": " + problem);
        return MMSYSERR_BADDEVICEID;
    }
    {
        std::lock_guard lock(delivery_);
        sink_ = &sink;
        // A new number for each opening ends chatter left from an earlier one: open makes 1, close
        // 2, the next open 3, and an action that still carries 1 stops.
        const std::uint64_t session = ++inputSession_;
        if (chatterMs_ > 0) {
            std::lock_guard timers(mutex_);
            scheduleLocked(std::uint64_t{chatterMs_} * 1000, [this, session] { chatter(session); });
        }
    }
    reportOpened(true, {DriverKind::Sim, portName_});
    return MMSYSERR_NOERROR;
}

void SimDriver::chatter(std::uint64_t session) {
    {
        std::lock_guard deliveryLock(delivery_);
        if (sink_ == nullptr || session != inputSession_)
            return;  // the input closed: the other sender is not heard
        const std::uint8_t note[] = {static_cast<std::uint8_t>(chatterNoteOn_ ? 0x90 : 0x80), 0x3C,
                                     0x40};
        chatterNoteOn_ = !chatterNoteOn_;
        sink_->receive(note);
        std::lock_guard lock(mutex_);
        scheduleLocked(std::uint64_t{chatterMs_} * 1000, [this, session] { chatter(session); });
    }
    settle();
}

void SimDriver::closeInput() {
    // Once this lock is held no delivery is running, and later ones find no sink. The sink must
    // not call this from receive(), which already runs under delivery_.
    std::lock_guard lock(delivery_);
    sink_ = nullptr;
    ++inputSession_;
}

MMRESULT SimDriver::openOutput() {
    if (const std::string problem = nameProblem(false); !problem.empty()) {
        refuse(false, std::string(driverName(DriverKind::Sim)) + ": " + problem);
        return MMSYSERR_BADDEVICEID;
    }
    {
        std::lock_guard lock(delivery_);
        outputOpen_ = true;
        ++outputSession_;
    }
    reportOpened(false, {DriverKind::Sim, portName_});
    return MMSYSERR_NOERROR;
}

void SimDriver::closeOutput() {
    // A message still on its way reaches the device all the same, but its `sent` is not called,
    // even if the output is open again by then.
    std::lock_guard lock(delivery_);
    outputOpen_ = false;
    ++outputSession_;
}

void SimDriver::send(std::vector<std::uint8_t> message, std::function<void()> sent) {
    std::uint64_t session = 0;
    {
        std::lock_guard lock(delivery_);
        session = outputSession_;
    }
    std::lock_guard lock(mutex_);
    // The message reaches the device once its last byte has crossed.
    const std::uint64_t now = nowUsLocked();
    // A message waits for the one before it: with 320 us a byte, two of 10 bytes sent at time 0
    // arrive at 3200 and 6400 us.
    const std::uint64_t start = std::max(now, requestLineFreeUs_);
    const std::uint64_t arrival =
        instant_ ? start : start + message.size() * sim::Cable::kMicrosPerByte;
    requestLineFreeUs_ = arrival;
    scheduleLocked(arrival - now,
                   [this, message = std::move(message), session, sent = std::move(sent)] {
                       requestArrived(message, session, sent);
                   });
}

void SimDriver::requestArrived(const std::vector<std::uint8_t>& message, std::uint64_t session,
                               const std::function<void()>& sent) {
    {
        std::lock_guard lock(mutex_);
        const std::uint64_t now = nowUsLocked();
        cable_.enqueue(now, device_->receive(message));
        for (std::string& note : device_->takeNotes()) {
            if (debug_) {
                std::fprintf(stderr, "kelvara: simulated device: %s\n", note.c_str());
            }
            notes_.push_back(std::move(note));
        }
        scheduleTickLocked();
    }
    {
        // `sent` runs under delivery_, so it must not call send() or close a port, which take that
        // lock too.
        std::lock_guard lock(delivery_);
        if (outputOpen_ && session == outputSession_)
            sent();
    }
    settle();
}

void SimDriver::scheduleTickLocked() {
    // One pending tick is enough: new replies queue behind those it was set for, and it arranges
    // the next itself.
    if (tickPending_)
        return;
    const auto due = cable_.nextDueUs();
    if (!due)
        return;
    const std::uint64_t now = nowUsLocked();
    // At cable speed, bytes come in slices rather than one action per byte.
    const std::uint64_t target = instant_ ? *due : std::max(*due, now + kTickUs);
    // With now at 0, a byte due at 320 us is fetched at 10000 with those that follow it, and one
    // due at 50000 at 50000.
    tickPending_ = true;
    scheduleLocked(target > now ? target - now : 0, [this] { tick(); });
}

void SimDriver::tick() {
    {
        std::lock_guard deliveryLock(delivery_);
        std::vector<sim::Cable::Chunk> chunks;
        {
            std::lock_guard lock(mutex_);
            // Cleared before scheduleTickLocked(), which would otherwise return at once and leave
            // the rest of the queue undelivered. take() comes first so that the next due time is
            // that of the bytes left.
            tickPending_ = false;
            chunks = cable_.take(nowUsLocked(), std::numeric_limits<std::size_t>::max());
            scheduleTickLocked();
        }
        // Bytes that cross while nobody listens are lost, as on a real cable.
        // Where the device's answer lost bytes, the driver says so, as a
        // driver that noticed a loss would.
        if (sink_ != nullptr) {
            for (const auto& chunk : chunks) {
                sink_->receive(chunk.bytes);
                if (chunk.lossAfter)
                    sink_->dataLost();
            }
        }
    }
    settle();
}

std::vector<std::string> SimDriver::deviceNotes() const {
    std::lock_guard lock(mutex_);
    return notes_;
}

SimDriver::Traffic SimDriver::traffic() const {
    std::lock_guard lock(mutex_);
    return {device_->bytesReceived(), cable_.bytesSent()};
}

}  // namespace kelvara::midi
