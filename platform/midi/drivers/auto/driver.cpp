/*
 * Forwards each call to the driver that opened for that direction, found by trying the list in
 * order. The constructor hooks each driver's handlers to this object: settling, openings and
 * disconnects pass straight on, while refusals are gathered until it is known whether a later
 * driver opens. A null direction pointer means that the direction is closed.
 */
#include "platform/midi/drivers/auto/driver.h"

#include <utility>

namespace kelvara::midi {

FirstAvailableDriver::FirstAvailableDriver(std::vector<std::unique_ptr<MidiDriver>> drivers)
    : drivers_(std::move(drivers)) {
    for (auto& driver : drivers_) {
        driver->setSettle([this] { settle(); });
        // Refusals "a" and "b" become "a; b".
        driver->setRefusalHandler([this](bool, const std::string& reason) {
            if (!reasons_.empty())
                reasons_ += "; ";
            reasons_ += reason;
        });
        driver->setOpenedHandler(
            [this](bool input, const OpenedPort& port) { reportOpened(input, port); });
        driver->setDisconnectHandler(
            [this](bool input, const std::string& what) { reportDisconnected(input, what); });
    }
}

FirstAvailableDriver::~FirstAvailableDriver() {
    closeInput();
    closeOutput();
}

template <typename Open>
MidiDriver* FirstAvailableDriver::openFirst(bool input, Open open, MMRESULT& result) {
    // Held for the whole round, since the refusal handlers append to reasons_ without locking it
    // themselves.
    std::lock_guard lock(openMutex_);
    reasons_.clear();
    // The answer when the list is empty; otherwise the result of the last driver tried replaces
    // it.
    result = MMSYSERR_NODRIVER;
    for (auto& driver : drivers_) {
        result = open(*driver);
        if (result == MMSYSERR_NOERROR)
            return driver.get();
        if (result == MMSYSERR_ALLOCATED)
            return nullptr;  // open already: no reason to give
    }
    refuse(input, reasons_);
    return nullptr;
}

MMRESULT FirstAvailableDriver::openInput(MidiInputSink& sink) {
    if (input_ != nullptr)
        return MMSYSERR_ALLOCATED;
    MMRESULT result = MMSYSERR_NOERROR;
    // Null after a failed round, so a later call starts again from the first driver.
    input_ = openFirst(
        true, [&](MidiDriver& driver) { return driver.openInput(sink); }, result);
    return result;
}

void FirstAvailableDriver::closeInput() {
    if (input_ == nullptr)
        return;
    input_->closeInput();
    input_ = nullptr;
}

MMRESULT FirstAvailableDriver::openOutput() {
    if (output_ != nullptr)
        return MMSYSERR_ALLOCATED;
    MMRESULT result = MMSYSERR_NOERROR;
    output_ = openFirst(
        false, [](MidiDriver& driver) { return driver.openOutput(); }, result);
    return result;
}

void FirstAvailableDriver::send(std::vector<std::uint8_t> message, std::function<void()> sent) {
    // With no output open, the message is dropped and `sent` does not run.
    if (output_ != nullptr)
        output_->send(std::move(message), std::move(sent));
}

void FirstAvailableDriver::closeOutput() {
    if (output_ == nullptr)
        return;
    output_->closeOutput();
    output_ = nullptr;
}

}  // namespace kelvara::midi
