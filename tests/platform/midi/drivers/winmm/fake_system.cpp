/*
 * Plays the part of the Windows MIDI system for the driver's SystemInput and SystemOutput, under
 * the control of a test. Both classes and the functions in fake work on one process-wide System,
 * guarded by one mutex. The driver opens a device and hands over buffers; the deliver functions
 * fill these and report them through the notice function given at open. Messages sent are
 * recorded, and reported done at once or when finishLongs() is called. A test sets the scene with
 * reset() before it opens anything.
 */
#include "fake_system.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace kelvara::midi::winmm {
namespace {

// The limit for every wait here; a wait returns as soon as its condition holds, so only a failing
// test spends the full time.
constexpr auto kPatience = std::chrono::seconds(10);

struct System {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<DeviceCaps> inputs;
    std::vector<DeviceCaps> outputs;
    // Not owned: open() points it at the state inside the SystemInput, whose destructor clears it.
    // Null means that no input is open, and the device number is then -1.
    SystemInput::State* input = nullptr;
    int inputDevice = -1;
    SystemOutput::State* output = nullptr;
    int outputDevice = -1;
    Result addBufferResult = kOk;
    Result sendLongResult = kOk;
    bool doneAtOnce = true;
    std::size_t undone = 0;  // long messages taken and not yet said done
    std::vector<std::vector<std::uint8_t>> sent;
};

System& theSystem() {
    static System system;
    return system;
}

}  // namespace

struct SystemInput::State {
    NoticeFunction notice = nullptr;
    void* context = nullptr;
    // Sized once at open and never resized, so a buffer's index and address hold for the life of
    // the input.
    std::vector<std::vector<std::uint8_t>> buffers;
    std::vector<std::size_t> recorded;
    // Indexes of the buffers the system has and may fill; one that is not listed here is with the
    // driver.
    std::deque<std::size_t> held;  // in the order given
    bool started = false;
};

struct SystemOutput::State {
    NoticeFunction notice = nullptr;
    void* context = nullptr;
};

std::string resultText(Result result) {
    return "fake error " + std::to_string(result);
}

bool meansDeviceGone(Result result) {
    return result == 6 || result == 68;  // MMSYSERR_NODRIVER, MIDIERR_NODEVICE
}

std::vector<DeviceCaps> inputDevices() {
    std::lock_guard lock(theSystem().mutex);
    return theSystem().inputs;
}

std::vector<DeviceCaps> outputDevices() {
    std::lock_guard lock(theSystem().mutex);
    return theSystem().outputs;
}

SystemInput::SystemInput(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Only one input can be open at a time. On a refusal the result is set and null returned, with no
// notice sent: with one device listed, number 1 gives 2, and number 0 gives 4 while it is already
// open.
std::unique_ptr<SystemInput> SystemInput::open(unsigned device, std::size_t buffers,
                                               std::size_t bufferBytes, NoticeFunction notice,
                                               void* context, Result& result) {
    System& system = theSystem();
    std::unique_lock lock(system.mutex);
    if (device >= system.inputs.size()) {
        result = 2;  // MMSYSERR_BADDEVICEID
        return nullptr;
    }
    if (system.input != nullptr) {
        result = 4;  // MMSYSERR_ALLOCATED
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->notice = notice;
    state->context = context;
    state->buffers.assign(buffers, std::vector<std::uint8_t>(bufferBytes));
    state->recorded.assign(buffers, 0);
    system.input = state.get();
    system.inputDevice = static_cast<int>(device);
    // Released before the notice, since a callback that called addBuffer() would block on this
    // mutex for good. The notice comes before open() returns, so the callback cannot count on
    // having the object yet.
    lock.unlock();
    notice(context, {Notice::Opened});
    result = kOk;
    return std::unique_ptr<SystemInput>(new SystemInput(std::move(state)));
}

SystemInput::~SystemInput() {
    // A reset gives every buffer back, empty.
    System& system = theSystem();
    std::unique_lock lock(system.mutex);
    std::deque<std::size_t> held;
    // Swapping the queue out keeps the loop finite: a buffer the callback hands back lands in the
    // emptied queue, not in the one being walked.
    held.swap(state_->held);
    lock.unlock();
    for (std::size_t buffer : held) state_->notice(state_->context, {Notice::LongData, buffer, 0});
    state_->notice(state_->context, {Notice::Closed});
    lock.lock();
    // Cleared only after the last notice, so until then the device still counts as open.
    system.input = nullptr;
    system.inputDevice = -1;
    system.changed.notify_all();
}

Result SystemInput::start() {
    std::lock_guard lock(theSystem().mutex);
    state_->started = true;
    return kOk;
}

Result SystemInput::addBuffer(std::size_t buffer) {
    System& system = theSystem();
    std::lock_guard lock(system.mutex);
    // A refused buffer is not queued and stays with the driver.
    if (system.addBufferResult != kOk)
        return system.addBufferResult;
    // Filling appends at this count, so a reused buffer has to start again from 0.
    state_->recorded[buffer] = 0;
    state_->held.push_back(buffer);
    system.changed.notify_all();
    return kOk;
}

// A view, not a copy: it shows the message only until the buffer is handed over and filled again.
// The count must not exceed the buffer's size.
std::span<const std::uint8_t> SystemInput::bytesOf(std::size_t buffer, std::size_t bytes) const {
    return std::span<const std::uint8_t>(state_->buffers[buffer]).first(bytes);
}

SystemOutput::SystemOutput(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<SystemOutput> SystemOutput::open(unsigned device, NoticeFunction notice,
                                                 void* context, Result& result) {
    System& system = theSystem();
    std::lock_guard lock(system.mutex);
    if (device >= system.outputs.size()) {
        result = 2;
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->notice = notice;
    state->context = context;
    system.output = state.get();
    system.outputDevice = static_cast<int>(device);
    result = kOk;
    return std::unique_ptr<SystemOutput>(new SystemOutput(std::move(state)));
}

SystemOutput::~SystemOutput() {
    System& system = theSystem();
    std::lock_guard lock(system.mutex);
    system.output = nullptr;
    system.outputDevice = -1;
    // Messages not yet reported done are forgotten, since nobody is left to be told.
    system.undone = 0;
}

// Three outcomes: a set failure returns at once and records nothing; normally the message is
// recorded and Done is reported on the caller's thread before the return; with doneAtOnce off it
// is only counted, for finishLongs() to report.
Result SystemOutput::sendLong(std::span<const std::uint8_t> message) {
    System& system = theSystem();
    std::unique_lock lock(system.mutex);
    if (system.sendLongResult != kOk)
        return system.sendLongResult;
    system.sent.emplace_back(message.begin(), message.end());
    system.changed.notify_all();
    if (!system.doneAtOnce) {
        ++system.undone;
        return kOk;
    }
    // The callback may send the next message from within Done, which needs the mutex.
    lock.unlock();
    state_->notice(state_->context, {Notice::Done});
    return kOk;
}

Result SystemOutput::finishLong() {
    return kOk;
}

namespace fake {

// Open devices are left alone, as their state belongs to objects the driver still holds.
void reset(std::vector<DeviceCaps> inputs, std::vector<DeviceCaps> outputs) {
    System& system = theSystem();
    std::lock_guard lock(system.mutex);
    system.inputs = std::move(inputs);
    system.outputs = std::move(outputs);
    system.addBufferResult = kOk;
    system.sendLongResult = kOk;
    system.doneAtOnce = true;
    system.undone = 0;
    system.sent.clear();
}

// Changes the lists only, so a device can vanish or appear in the middle of a test while set
// failures and recorded messages stay.
void setDevices(std::vector<DeviceCaps> inputs, std::vector<DeviceCaps> outputs) {
    System& system = theSystem();
    std::lock_guard lock(system.mutex);
    system.inputs = std::move(inputs);
    system.outputs = std::move(outputs);
}

int openInputDevice() {
    std::lock_guard lock(theSystem().mutex);
    return theSystem().inputDevice;
}

int openOutputDevice() {
    std::lock_guard lock(theSystem().mutex);
    return theSystem().outputDevice;
}

std::size_t heldBuffers() {
    std::lock_guard lock(theSystem().mutex);
    return theSystem().input != nullptr ? theSystem().input->held.size() : 0;
}

bool waitForBuffers(std::size_t count) {
    System& system = theSystem();
    std::unique_lock lock(system.mutex);
    return system.changed.wait_for(lock, kPatience, [&] {
        return system.input != nullptr && system.input->held.size() >= count;
    });
}

namespace {

// The next held buffer, taken from the queue (waiting for one); null if
// none comes.
SystemInput::State* nextBuffer(std::unique_lock<std::mutex>& lock, std::size_t& buffer) {
    System& system = theSystem();
    if (!system.changed.wait_for(lock, kPatience, [&] {
            return system.input != nullptr && !system.input->held.empty();
        }))
        return nullptr;
    // Only read here: the index stays at the front until the caller pops it, so a partly filled
    // buffer is found again. The caller must hold the lock, which the wait gives up while it
    // sleeps.
    buffer = system.input->held.front();
    return system.input;
}

}  // namespace

// Splits as a driver's buffers would: with buffers of 4 bytes, F0 01 02 03 04 F7 gives one notice
// of 4 bytes and one of 2. Bytes that neither fill a buffer nor end in F7 bring no notice; the
// next call goes on behind them. On false, the parts already reported stay delivered.
bool deliverLong(std::span<const std::uint8_t> bytes) {
    System& system = theSystem();
    std::unique_lock lock(system.mutex);
    while (!bytes.empty()) {
        std::size_t buffer = 0;
        SystemInput::State* input = nextBuffer(lock, buffer);
        if (input == nullptr)
            return false;
        std::vector<std::uint8_t>& data = input->buffers[buffer];
        std::size_t& recorded = input->recorded[buffer];
        bool full = false;
        while (!bytes.empty() && !full) {
            const std::uint8_t byte = bytes.front();
            bytes = bytes.subspan(1);
            data[recorded++] = byte;
            full = recorded == data.size() || byte == 0xF7;
        }
        if (full) {
            // Removed before the notice, because the callback may hand the same buffer back at
            // once, to the end of the queue.
            input->held.pop_front();
            // The count is copied while the lock is held; addBuffer() in the callback sets the
            // original to 0.
            const Notification notification{Notice::LongData, buffer, recorded};
            lock.unlock();
            input->notice(input->context, notification);
            lock.lock();
        }
    }
    return true;
}

// An input must be open. The notice runs with the lock held, so the callback must not call back
// into the system from here.
void deliverShort(std::uint32_t message) {
    std::lock_guard lock(theSystem().mutex);
    SystemInput::State* input = theSystem().input;
    input->notice(input->context, {Notice::Data, 0, 0, message});
}

void deliverError() {
    std::lock_guard lock(theSystem().mutex);
    SystemInput::State* input = theSystem().input;
    input->notice(input->context, {Notice::Error});
}

// Gives back the front buffer with whatever an unfinished deliverLong() left in it, or 0 bytes.
bool deliverLongError() {
    System& system = theSystem();
    std::unique_lock lock(system.mutex);
    std::size_t buffer = 0;
    SystemInput::State* input = nextBuffer(lock, buffer);
    if (input == nullptr)
        return false;
    input->held.pop_front();
    lock.unlock();
    input->notice(input->context, {Notice::LongError, buffer, input->recorded[buffer]});
    return true;
}

// Sends the notice alone; the input stays registered until its owner destroys it, which reports
// Closed once more.
void closeInputBySystem() {
    std::lock_guard lock(theSystem().mutex);
    SystemInput::State* input = theSystem().input;
    input->notice(input->context, {Notice::Closed});
}

// Lasts until it is set again or reset() is called, not just for one call.
void failAddBuffer(Result result) {
    std::lock_guard lock(theSystem().mutex);
    theSystem().addBufferResult = result;
}

void failSendLong(Result result) {
    std::lock_guard lock(theSystem().mutex);
    theSystem().sendLongResult = result;
}

void setDoneAtOnce(bool atOnce) {
    std::lock_guard lock(theSystem().mutex);
    theSystem().doneAtOnce = atOnce;
}

void finishLongs() {
    System& system = theSystem();
    std::unique_lock lock(system.mutex);
    SystemOutput::State* output = system.output;
    // Taken and zeroed in one step under the lock, so a message sent from a Done callback waits
    // for the next call. With 3 outstanding, exactly 3 notices follow.
    std::size_t undone = std::exchange(system.undone, 0);
    lock.unlock();
    for (; undone > 0 && output != nullptr; --undone)
        output->notice(output->context, {Notice::Done});
}

// Counts from the last reset(), not from the last wait: after two messages, the third is awaited
// with 3.
bool waitForSent(std::size_t count) {
    System& system = theSystem();
    std::unique_lock lock(system.mutex);
    return system.changed.wait_for(lock, kPatience, [&] { return system.sent.size() >= count; });
}

std::vector<std::vector<std::uint8_t>> sentMessages() {
    std::lock_guard lock(theSystem().mutex);
    return theSystem().sent;
}

}  // namespace fake
}  // namespace kelvara::midi::winmm
