// The WinMM driver over a system of the tests' own (fake_system.h): the
// input's buffers given back as they come, so that no byte waits for one;
// losses the system reports; a device that goes; messages sent whole, one
// at a time, `sent` once the system says each went out; a close that never
// waits on a system that says nothing; and the default devices, never
// Windows's own synthesizer.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "fake_system.h"
#include "platform/midi/drivers/winmm/driver.h"
#include "platform/midi/drivers/winmm/port_listing.h"

namespace kelvara::midi {
namespace {

using winmm::DeviceCaps;
namespace fake = winmm::fake;

constexpr auto kPatience = std::chrono::seconds(10);

const std::vector<DeviceCaps> kInputs = {{"Midi Through Port-0"}, {"VirMIDI 0-0"}};
const std::vector<DeviceCaps> kOutputs = {
    {"Microsoft GS Wavetable Synth", true}, {"Midi Through Port-0"}, {"VirMIDI 0-0"}};

struct RecordingSink : MidiInputSink {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint8_t> bytes;
    int losses = 0;

    void receive(std::span<const std::uint8_t> data) override {
        std::lock_guard lock(mutex);
        bytes.insert(bytes.end(), data.begin(), data.end());
        changed.notify_all();
    }
    void dataLost() override {
        std::lock_guard lock(mutex);
        ++losses;
        changed.notify_all();
    }
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kPatience, [&] { return bytes.size() >= count; });
    }
    bool waitForLosses(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kPatience, [&] { return losses >= count; });
    }
};

std::vector<std::uint8_t> sysex(std::size_t length, std::uint8_t seed) {
    std::vector<std::uint8_t> message(length);
    message.front() = 0xF0;
    for (std::size_t i = 1; i + 1 < length; ++i)
        message[i] = static_cast<std::uint8_t>((seed + i) & 0x7F);
    message.back() = 0xF7;
    return message;
}

class WinmmDriverTest : public testing::Test {
  protected:
    void SetUp() override {
        fake::reset(kInputs, kOutputs);
        makeDriver("", "");
    }

    void makeDriver(const std::string& input, const std::string& output) {
        driver = std::make_unique<WinmmDriver>(input, output);
        driver->setOpenedHandler(
            [this](bool in, const OpenedPort& port) { (in ? openedIn : openedOut) = port.name; });
        driver->setRefusalHandler(
            [this](bool, const std::string& reason) { refusals.push_back(reason); });
        driver->setDisconnectHandler([this](bool in, const std::string& what) {
            std::lock_guard lock(goneMutex);
            gone.push_back((in ? "in: " : "out: ") + what);
            goneChanged.notify_all();
        });
    }

    bool waitForGone(std::size_t count) {
        std::unique_lock lock(goneMutex);
        return goneChanged.wait_for(lock, kPatience, [&] { return gone.size() >= count; });
    }

    std::unique_ptr<WinmmDriver> driver;
    RecordingSink sink;
    std::string openedIn;
    std::string openedOut;
    std::vector<std::string> refusals;
    std::mutex goneMutex;
    std::condition_variable goneChanged;
    std::vector<std::string> gone;
};

TEST_F(WinmmDriverTest, InputGivesEachBufferBackSoThatNoByteWaits) {
    ASSERT_EQ(driver->openInput(sink), MMSYSERR_NOERROR);
    ASSERT_TRUE(fake::waitForBuffers(WinmmDriver::kInputBuffers));

    // Three times as many messages as buffers, one longer than three
    // buffers, and a short message among them: the system finds a buffer
    // for each, in order.
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < 3 * WinmmDriver::kInputBuffers; ++i) {
        const auto message = sysex(i == 5 ? 3 * WinmmDriver::kInputBufferBytes + 100 : 700 + i,
                                   static_cast<std::uint8_t>(i));
        ASSERT_TRUE(fake::deliverLong(message)) << "no buffer for message " << i;
        expected.insert(expected.end(), message.begin(), message.end());
        if (i == 7) {
            fake::deliverShort(0x00407F90);  // a note on: three bytes
            fake::deliverShort(0x000000FE);  // active sensing: one
            expected.insert(expected.end(), {0x90, 0x7F, 0x40, 0xFE});
        }
    }
    ASSERT_TRUE(sink.waitFor(expected.size()));
    EXPECT_EQ(sink.bytes, expected);
    EXPECT_TRUE(fake::waitForBuffers(WinmmDriver::kInputBuffers));
    EXPECT_EQ(sink.losses, 0);
    driver->closeInput();
    EXPECT_EQ(fake::openInputDevice(), -1);
    EXPECT_TRUE(gone.empty()) << gone.front();
}

TEST_F(WinmmDriverTest, InvalidOrCutMessagesTheSystemReportsAreLosses) {
    ASSERT_EQ(driver->openInput(sink), MMSYSERR_NOERROR);
    ASSERT_TRUE(fake::waitForBuffers(WinmmDriver::kInputBuffers));
    fake::deliverError();
    ASSERT_TRUE(fake::deliverLongError());
    EXPECT_TRUE(sink.waitForLosses(2));
    // The buffer of the cut message is back with the device.
    EXPECT_TRUE(fake::waitForBuffers(WinmmDriver::kInputBuffers));
    const auto message = sysex(40, 1);
    ASSERT_TRUE(fake::deliverLong(message));
    ASSERT_TRUE(sink.waitFor(message.size()));
    EXPECT_EQ(sink.bytes, message);
}

TEST_F(WinmmDriverTest, ADeviceThatGoesIsADisconnectSaidOnce) {
    ASSERT_EQ(driver->openInput(sink), MMSYSERR_NOERROR);
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
    ASSERT_TRUE(fake::waitForBuffers(WinmmDriver::kInputBuffers));

    // Unplugged: the system takes no buffer back, no message, and closes.
    constexpr winmm::Result kNoDevice = 68;  // MIDIERR_NODEVICE
    fake::failAddBuffer(kNoDevice);
    fake::failSendLong(kNoDevice);
    ASSERT_TRUE(fake::deliverLong(sysex(20, 0)));
    ASSERT_TRUE(fake::deliverLong(sysex(20, 1)));
    fake::closeInputBySystem();
    bool sent = false;
    driver->send(sysex(10, 2), [&] { sent = true; });
    ASSERT_TRUE(waitForGone(2));
    EXPECT_TRUE(sink.waitForLosses(1));  // the bytes of the message that did not go out
    driver->closeOutput();
    driver->closeInput();
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(gone, (std::vector<std::string>{"in: WinMM: VirMIDI 0-0 is gone",
                                              "out: WinMM: VirMIDI 0-0 is gone"}));
}

TEST_F(WinmmDriverTest, AClosedByTheSystemIsADisconnect) {
    ASSERT_EQ(driver->openInput(sink), MMSYSERR_NOERROR);
    fake::closeInputBySystem();
    ASSERT_TRUE(waitForGone(1));
    EXPECT_EQ(gone.front(), "in: WinMM: VirMIDI 0-0 was closed by the system");
}

TEST_F(WinmmDriverTest, SendsEachMessageWholeAndSaysSentOnceItWentOut) {
    fake::setDoneAtOnce(false);
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
    std::mutex mutex;
    std::condition_variable changed;
    int sent = 0;
    const std::vector<std::vector<std::uint8_t>> messages = {
        sysex(10, 0), sysex(1500, 1), {0xC0, 0x05}};
    for (const auto& message : messages) {
        driver->send(message, [&] {
            std::lock_guard lock(mutex);
            ++sent;
            changed.notify_all();
        });
    }
    // One at a time: the next only once the system said this one went out.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        ASSERT_TRUE(fake::waitForSent(i + 1));
        EXPECT_EQ(fake::sentMessages().size(), i + 1);
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(sent, static_cast<int>(i));
        }
        fake::finishLongs();
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return sent == int(i) + 1; }));
    }
    EXPECT_EQ(fake::sentMessages(), messages);
}

TEST_F(WinmmDriverTest, ACloseDoesNotWaitForASystemThatSaysNothing) {
    fake::setDoneAtOnce(false);
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
    bool sent = false;
    driver->send(sysex(10, 0), [&] { sent = true; });
    ASSERT_TRUE(fake::waitForSent(1));
    driver->closeOutput();
    EXPECT_FALSE(sent);
    EXPECT_EQ(fake::openOutputDevice(), -1);
}

TEST_F(WinmmDriverTest, TheDefaultsAreTheDevicesNeverTheSynthesizerNorALoopback) {
    ASSERT_EQ(driver->openInput(sink), MMSYSERR_NOERROR);
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
    EXPECT_EQ(openedIn, "VirMIDI 0-0");
    EXPECT_EQ(openedOut, "VirMIDI 0-0");
    EXPECT_EQ(fake::openInputDevice(), 1);
    EXPECT_EQ(fake::openOutputDevice(), 2);
    driver->closeInput();
    driver->closeOutput();

    // Named, the synthesizer is taken.
    makeDriver("", "wavetable");
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
    EXPECT_EQ(openedOut, "Microsoft GS Wavetable Synth");
    driver->closeOutput();

    // Windows's own synthesizer is one whatever its caps say; with only it
    // and a loopback, nothing is taken unless named.
    fake::setDevices({}, {{"Microsoft GS Wavetable Synth"}, {"Midi Through Port-0"}});
    makeDriver("", "");
    EXPECT_EQ(driver->openOutput(), MMSYSERR_NODRIVER);
    EXPECT_EQ(driver->openInput(sink), MMSYSERR_NODRIVER);
    EXPECT_EQ(refusals,
              (std::vector<std::string>{"WinMM: no port but loopbacks and synthesizers (Microsoft "
                                        "GS Wavetable Synth, Midi Through Port-0); name one to "
                                        "use it",
                                        "WinMM: no ports"}));
    const DriverPorts ports = winmm::listPorts();
    ASSERT_EQ(ports.outputs.size(), 2u);
    EXPECT_TRUE(ports.outputs[0].synthesizer);
    EXPECT_FALSE(ports.outputs[0].physical);
    EXPECT_TRUE(ports.outputs[1].loopback);
}

}  // namespace
}  // namespace kelvara::midi
