/*
 * Receives and sends MIDI through Windows' MIDI functions, with a thread of its own for the input
 * and one for the output. The system's callbacks note what happened and wake the thread concerned:
 * the input thread passes bytes to the sink and gives buffers back, the sender sends one message
 * at a time, paced to the cable, and then calls its `sent`. A failed send is counted in
 * sendFailures_, from which the input thread tells the sink of a loss. Closing stops and joins the
 * thread first and lets go of the device after that.
 */
#include "platform/midi/drivers/winmm/driver.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/midi/drivers/winmm/port_names.h"
#include "platform/midi/endpoints/port_choice.h"
#include "platform/midi/winmm/midi_bytes.h"

namespace kelvara::midi {

using winmm::Notice;
using winmm::Notification;
using Clock = std::chrono::steady_clock;

namespace {

// The bytes a short message of this status byte has, the status included.
std::size_t shortMessageLength(std::uint8_t status) {
    // Program change and channel pressure carry one data byte, the other channel messages two:
    // 0xC3 gives 2, 0x93 gives 3.
    if (status < 0xF0) {
        const std::uint8_t kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    }
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF2:
            return 3;
        default:
            return 1;
    }
}

std::vector<PortInfo> portsOf(const std::vector<winmm::DeviceCaps>& devices) {
    std::vector<PortInfo> ports;
    for (const auto& device : devices) ports.push_back(winmm::portInfo(device));
    return ports;
}

}  // namespace

WinmmDriver::WinmmDriver(std::string inputName, std::string outputName)
    : inputName_(std::move(inputName)), outputName_(std::move(outputName)) {}

WinmmDriver::~WinmmDriver() {
    closeInput();
    closeOutput();
}

bool WinmmDriver::choose(bool input, unsigned& index, std::string& name,
                         std::string& reason) const {
    const std::vector<PortInfo> inputs = portsOf(winmm::inputDevices());
    const std::vector<PortInfo> outputs = portsOf(winmm::outputDevices());
    const PortChoice choice = choosePorts(inputs, outputs, inputName_, outputName_);
    const std::optional<std::size_t> chosen = input ? choice.input : choice.output;
    if (!chosen) {
        reason = input ? choice.inputProblem : choice.outputProblem;
        return false;
    }
    index = static_cast<unsigned>(*chosen);
    name = (input ? inputs : outputs)[*chosen].name;
    return true;
}

MMRESULT WinmmDriver::refuseOpen(bool input, const std::string& reason, MMRESULT result) {
    refuse(input, "WinMM: " + reason);
    // MMSYSERR_NOERROR here means that no port was chosen, not that all went well; the code
    // returned then depends on whether a name was asked for. The caller gets an error either way.
    if (result != MMSYSERR_NOERROR)
        return result;
    return (input ? inputName_ : outputName_).empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
}

void WinmmDriver::reportGone(bool input, const std::string& what, bool& told) {
    // The flag belongs to the calling thread's loop, so each opening reports a lost device at most
    // once, whichever check notices first.
    if (told)
        return;
    told = true;
    reportDisconnected(input, "WinMM: " + what);
}

bool WinmmDriver::stillListed(bool input) const {
    // Compares names, since indices shift as other devices come and go. Of two devices with the
    // same name, one that remains counts as listed.
    const std::string& name = input ? inputDevice_ : outputDevice_;
    const auto devices = input ? winmm::inputDevices() : winmm::outputDevices();
    return std::any_of(devices.begin(), devices.end(),
                       [&](const winmm::DeviceCaps& device) { return device.name == name; });
}

// ---- input -------------------------------------------------------------------

void WinmmDriver::onInputNotice(void* self, const Notification& notification) {
    // On the system's thread: take note, wake ours, nothing more.
    auto* driver = static_cast<WinmmDriver*>(self);
    {
        std::lock_guard lock(driver->noticeMutex_);
        driver->notices_.push_back(notification);
    }
    driver->noticeWake_.notify_one();
}

MMRESULT WinmmDriver::openInput(MidiInputSink& sink) {
    std::lock_guard lock(inputMutex_);
    if (input_)
        return MMSYSERR_ALLOCATED;
    unsigned index = 0;
    std::string name;
    std::string reason;
    if (!choose(true, index, name, reason))
        return refuseOpen(true, reason, MMSYSERR_NOERROR);
    {
        std::lock_guard noticeLock(noticeMutex_);
        notices_.clear();
        // closeInput() leaves this set; a new input thread would end at once.
        stopInput_ = false;
    }
    winmm::Result result = winmm::kOk;
    auto opened = winmm::SystemInput::open(index, kInputBuffers, kInputBufferBytes,
                                           &WinmmDriver::onInputNotice, this, result);
    if (!opened)
        return refuseOpen(true, "cannot open " + name + " (" + winmm::resultText(result) + ")",
                          static_cast<MMRESULT>(result));
    // Every buffer is queued before the start, so that the first bytes have somewhere to go. On a
    // failure `opened` closes the device as it goes out of scope, and input_ stays empty for
    // another try.
    for (std::size_t buffer = 0; buffer < kInputBuffers && result == winmm::kOk; ++buffer)
        result = opened->addBuffer(buffer);
    if (result == winmm::kOk)
        result = opened->start();
    if (result != winmm::kOk)
        return refuseOpen(true, "cannot start " + name + " (" + winmm::resultText(result) + ")",
                          static_cast<MMRESULT>(result));
    // Set before the thread starts, which reads input_ and inputDevice_ without a lock.
    input_ = std::move(opened);
    inputDevice_ = name;
    inputThread_ = std::thread([this, sink = &sink] { inputLoop(sink); });
    reportOpened(true, {DriverKind::Winmm, name});
    return MMSYSERR_NOERROR;
}

void WinmmDriver::handleInput(const Notification& notification, MidiInputSink& sink,
                              bool& goneTold) {
    switch (notification.notice) {
        case Notice::LongData:
        case Notice::LongError: {
            if (notification.notice == Notice::LongError)
                sink.dataLost();
            else if (notification.bytes > 0)
                sink.receive(input_->bytesOf(notification.buffer, notification.bytes));
            // Straight back to the device: it fills the next ones meanwhile.
            const winmm::Result result = input_->addBuffer(notification.buffer);
            if (result != winmm::kOk) {
                sink.dataLost();
                reportGone(true,
                           winmm::meansDeviceGone(result)
                               ? inputDevice_ + " is gone"
                               : inputDevice_ + " takes no more buffers (" +
                                     winmm::resultText(result) + ")",
                           goneTold);
            }
            break;
        }
        case Notice::Data: {
            // The status is in the lowest byte: 0x00403C90 gives 90 3C 40, and 0x000005C0 gives C0
            // 05, its third byte being left out.
            const std::array<std::uint8_t, 3> bytes{
                static_cast<std::uint8_t>(notification.message),
                static_cast<std::uint8_t>(notification.message >> 8),
                static_cast<std::uint8_t>(notification.message >> 16)};
            sink.receive(std::span<const std::uint8_t>(bytes).first(shortMessageLength(bytes[0])));
            break;
        }
        case Notice::Error:
            sink.dataLost();
            break;
        case Notice::Closed:
            // Not ours: closeInput stops this thread before it closes.
            reportGone(true, inputDevice_ + " was closed by the system", goneTold);
            break;
        default:
            break;
    }
}

void WinmmDriver::inputLoop(MidiInputSink* sink) {
    bool goneTold = false;
    // Taken at the start, so that failures from before this thread ran are not told to its sink.
    std::uint64_t failuresTold = sendFailures_.load();
    auto nextCheck = Clock::now() + kListingCheck;
    std::unique_lock lock(noticeMutex_);
    for (;;) {
        noticeWake_.wait_until(lock, nextCheck, [&] {
            return stopInput_ || !notices_.empty() || sendFailures_.load() != failuresTold;
        });
        if (stopInput_)
            return;
        std::deque<Notification> taken;
        // Emptied in one go and handled without the lock, so that the system's callback does not
        // wait while the sink works.
        taken.swap(notices_);
        lock.unlock();
        for (const Notification& notification : taken) handleInput(notification, *sink, goneTold);
        // A message that did not go out may have been answered in part.
        if (const std::uint64_t failures = sendFailures_.load(); failures != failuresTold) {
            failuresTold = failures;
            sink->dataLost();
        }
        // Tested by the clock and not by how the wait ended, since a steady stream of notices
        // would otherwise keep the check from running.
        if (Clock::now() >= nextCheck) {
            nextCheck = Clock::now() + kListingCheck;
            if (!goneTold && !stillListed(true))
                reportGone(true, inputDevice_ + " is gone", goneTold);
        }
        lock.lock();
    }
}

void WinmmDriver::closeInput() {
    std::lock_guard lock(inputMutex_);
    if (!input_)
        return;
    {
        // Set under the lock, so that the wait cannot miss it between its test and its sleep. The
        // join then precedes the reset, because the thread uses input_; the sink must not call
        // this from receive(), as the thread would join itself.
        std::lock_guard noticeLock(noticeMutex_);
        stopInput_ = true;
    }
    noticeWake_.notify_one();
    inputThread_.join();
    input_.reset();  // resets the device, which gives every buffer back, and closes it
    // Cleared after the reset, so that notices for the buffers it gave back go too. The reset
    // itself runs without this lock, which the callback takes.
    std::lock_guard noticeLock(noticeMutex_);
    notices_.clear();
}

// ---- output ------------------------------------------------------------------

void WinmmDriver::onOutputNotice(void* self, const Notification& notification) {
    auto* driver = static_cast<WinmmDriver*>(self);
    {
        std::lock_guard lock(driver->sendMutex_);
        if (notification.notice == Notice::Done)
            driver->longDone_ = true;
        else if (notification.notice == Notice::Closed)
            driver->outputClosedBySystem_ = true;
        else
            return;
    }
    driver->sendWake_.notify_all();
}

MMRESULT WinmmDriver::openOutput() {
    std::lock_guard lock(outputMutex_);
    if (output_)
        return MMSYSERR_ALLOCATED;
    unsigned index = 0;
    std::string name;
    std::string reason;
    if (!choose(false, index, name, reason))
        return refuseOpen(false, reason, MMSYSERR_NOERROR);
    {
        std::lock_guard sendLock(sendMutex_);
        // send() queues even while the output is closed; such messages are dropped here, and their
        // `sent` is never called.
        sendQueue_.clear();
        stopSend_ = false;
        longDone_ = false;
        outputClosedBySystem_ = false;
    }
    winmm::Result result = winmm::kOk;
    auto opened = winmm::SystemOutput::open(index, &WinmmDriver::onOutputNotice, this, result);
    if (!opened)
        return refuseOpen(false, "cannot open " + name + " (" + winmm::resultText(result) + ")",
                          static_cast<MMRESULT>(result));
    output_ = std::move(opened);
    outputDevice_ = name;
    sender_ = std::thread([this] { sendLoop(); });
    reportOpened(false, {DriverKind::Winmm, name});
    return MMSYSERR_NOERROR;
}

void WinmmDriver::send(std::vector<std::uint8_t> message, std::function<void()> sent) {
    {
        std::lock_guard lock(sendMutex_);
        sendQueue_.push_back({std::move(message), std::move(sent)});
    }
    sendWake_.notify_all();
}

void WinmmDriver::sendLoop() {
    bool goneTold = false;
    // When the cable would have sent what went before.
    Clock::time_point cableFree = Clock::now();
    const auto lead = std::chrono::microseconds(kLeadBytes * kCableMicrosPerByte);
    auto nextCheck = Clock::now() + kListingCheck;
    std::unique_lock lock(sendMutex_);
    // Looks, once a second, whether the device is still there; with the lock
    // given up meanwhile.
    const auto checkListing = [&] {
        if (Clock::now() < nextCheck)
            return;
        nextCheck = Clock::now() + kListingCheck;
        // Copied while locked, because the callback writes it. The lock is then given up so that
        // callbacks and send() need not wait for the device listing; callers test their conditions
        // again afterwards.
        const bool closed = outputClosedBySystem_;
        lock.unlock();
        if (closed)
            reportGone(false, outputDevice_ + " was closed by the system", goneTold);
        else if (!goneTold && !stillListed(false))
            reportGone(false, outputDevice_ + " is gone", goneTold);
        lock.lock();
    };
    for (;;) {
        sendWake_.wait_until(lock, nextCheck, [&] { return stopSend_ || !sendQueue_.empty(); });
        if (stopSend_)
            return;
        checkListing();
        if (sendQueue_.empty())
            continue;
        // Paced: no more than the lead ahead of the cable.
        while (!stopSend_ && cableFree - Clock::now() > lead)
            sendWake_.wait_until(lock, cableFree - lead, [&] { return stopSend_; });
        if (stopSend_)
            return;
        Outgoing item = std::move(sendQueue_.front());
        sendQueue_.pop_front();
        // Cleared before sending: the callback may report Done before sendLong() returns, and
        // clearing later would wipe that out and leave the wait below without an end.
        longDone_ = false;
        lock.unlock();
        // An empty message skips the device but still gets its `sent`. The lock is off, as the
        // callback needs it.
        winmm::Result result = item.bytes.empty() ? winmm::kOk : output_->sendLong(item.bytes);
        lock.lock();
        if (result == winmm::kOk && !item.bytes.empty()) {
            while (!stopSend_ && !longDone_) {
                sendWake_.wait_until(lock, nextCheck, [&] { return stopSend_ || longDone_; });
                checkListing();
            }
            // The message is left unfinished and its `sent` uncalled; closeOutput() resets the
            // device once this thread has ended.
            if (stopSend_)
                return;
            lock.unlock();
            result = output_->finishLong();
            lock.lock();
        }
        const auto now = Clock::now();
        // Idle time earns no credit: with 320 us a byte, 1000 bytes done at 5 ms on a free cable
        // keep it busy until 325 ms, and the next message waits until the lead before that.
        cableFree = std::max(cableFree, now) +
                    std::chrono::microseconds(item.bytes.size() * kCableMicrosPerByte);
        if (result != winmm::kOk) {
            // Not gone out whole: whatever answers it is not to be trusted.
            lock.unlock();
            {
                // Under the input's lock, so that its wait cannot miss it.
                std::lock_guard noticeLock(noticeMutex_);
                sendFailures_.fetch_add(1);
            }
            noticeWake_.notify_one();
            if (winmm::meansDeviceGone(result))
                reportGone(false, outputDevice_ + " is gone", goneTold);
            lock.lock();
        }
        if (stopSend_)
            return;
        lock.unlock();
        // Called for a failed message too, so it tells that the message is finished with, not that
        // it went out. It runs unlocked and may call send(), but not closeOutput(), which would
        // join this very thread.
        if (item.sent)
            item.sent();
        lock.lock();
    }
}

void WinmmDriver::closeOutput() {
    std::lock_guard lock(outputMutex_);
    if (!output_)
        return;
    {
        std::lock_guard sendLock(sendMutex_);
        stopSend_ = true;
    }
    sendWake_.notify_all();
    // Joined before the reset, since the thread uses output_, and without sendMutex_, which it
    // needs to end.
    sender_.join();
    output_.reset();  // resets the device, waits for its buffer, and closes it
    std::lock_guard sendLock(sendMutex_);
    // What was still waiting is dropped without its `sent`.
    sendQueue_.clear();
}

}  // namespace kelvara::midi
