// The JACK driver against a real server (the fixture's, JACK_DEFAULT_SERVER)
// and a second client the test controls, standing for the device: messages
// of every size that matters cross both ways byte for byte, right after the
// open; our own ports are never taken for the device's; the port listing
// shows what a2j and PipeWire put into aliases; a close with messages in
// flight, and a server that goes away, end in bounded time. (Memory under a
// message that never ends: jack_driver_stall_test, from outside.)
#include <gtest/gtest.h>

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/drivers/jack/bounded_close.h"
#include "platform/midi/drivers/jack/driver.h"
#include "platform/midi/drivers/jack/jack_midi_ports.h"
#include "platform/midi/drivers/jack/port_watch.h"
#include "tests/platform/midi/drivers/jack/jack_peer.h"
#include "tests/support/jack_server_process.h"

// The driver and the test's client are two JACK clients in this process:
// one's process thread writes a port buffer in JACK's shared memory, the
// other's reads it, and the server orders the two through its own
// semaphores, which the race detector cannot see (libjack is not
// instrumented). Only accesses of JACK's MIDI buffer functions are passed
// over; our own threads are checked as everywhere.
extern "C" const char* __tsan_default_suppressions() {
    return "race:jack_midi_event_write\nrace:jack_midi_clear_buffer\n"
           "race:jack_midi_event_get\nrace:jack_midi_get_event_count\n";
}

namespace kelvara::midi {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using test::JackPeer;

// A System Exclusive message of `size` bytes (at least 2), its data bytes a pattern.
Bytes sysex(std::size_t size, std::uint8_t seed = 0) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + seed) & 0x7F);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

class RecordingSink : public MidiInputSink {
  public:
    void receive(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        changed_.notify_all();
    }
    void dataLost() override {
        std::lock_guard lock(mutex_);
        ++losses_;
        changed_.notify_all();
    }

    Bytes bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    int losses() {
        std::lock_guard lock(mutex_);
        return losses_;
    }
    bool waitForBytes(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return bytes_.size() >= count; });
    }
    // Until more than `before` losses were marked.
    bool waitForLoss(std::chrono::milliseconds limit, int before = 0) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return losses_ > before; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Bytes bytes_;
    int losses_ = 0;
};

// Runs `action` and says whether it returned within `limit`. (One that
// never returns still holds the test up at the end, as a hang should.)
template <typename Action>
bool returnsWithin(std::chrono::milliseconds limit, Action action) {
    auto done = std::async(std::launch::async, action);
    return done.wait_for(limit) == std::future_status::ready;
}

// Whether `condition` came true within `limit`.
template <typename Condition>
bool eventually(std::chrono::milliseconds limit, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class JackDriverTest : public testing::Test {
  protected:
    void SetUp() override {
        device = std::make_unique<JackPeer>("kelvara-test-device");
        ASSERT_TRUE(device->ok()) << "no JACK server answers (JACK_DEFAULT_SERVER)";
    }

    std::unique_ptr<JackDriver> driverFor(const std::string& input, const std::string& output) {
        auto driver = std::make_unique<JackDriver>(input, output);
        driver->setRefusalHandler([this](bool input, const std::string& reason) {
            refusals.push_back(std::string(input ? "input" : "output") + ": " + reason);
        });
        return driver;
    }

    std::unique_ptr<JackPeer> device;
    std::vector<std::string> refusals;
};

#if defined(__SANITIZE_THREAD__)
// Instrumented for the race detector, a process callback misses its first
// cycles (its shadow memory is being set up), and a missed cycle loses or
// repeats data, as it should. There the test begins after one exchange.
constexpr bool kWarmUpFirst = true;
#else
constexpr bool kWarmUpFirst = false;
#endif

TEST_F(JackDriverTest, MessagesOfEverySizeCrossBothWaysByteForByteFromTheFirstCycle) {
    RecordingSink sink;  // before the driver: its input reaches the sink until it closes
    auto driver = driverFor(device->name(), device->name());
    ASSERT_EQ(driver->openInput(sink), MMSYSERR_NOERROR);
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
    std::size_t outBefore = 0;
    int lossesBefore = 0;
    jack::LossCounts countsBefore;
    if (kWarmUpFirst) {
        driver->send(sysex(10), [] {});
        device->send(sysex(10));
        std::this_thread::sleep_for(1s);
        outBefore = device->received().size();
        lossesBefore = sink.losses();
        countsBefore = driver->losses();
    }

    // Around the 8 KB chunk, RtMidi's silent limit (16,379), and over 64 KiB.
    const std::vector<std::size_t> sizes{10, 8192, 8193, 16380, 70000};
    Bytes allSent;
    std::atomic<int> sentCount{0};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        // Out, at once after the open for the first one: no settling sleep.
        const Bytes message = sysex(size, 1);
        driver->send(message, [&] { ++sentCount; });
        allSent.insert(allSent.end(), message.begin(), message.end());
        ASSERT_TRUE(device->waitForBytes(outBefore + allSent.size(), 10s));
        const Bytes out = device->received();
        EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(outBefore), out.end()), allSent);

        const Bytes in = sysex(size, 2);
        const std::size_t before = sink.bytes().size();
        device->send(in);
        ASSERT_TRUE(sink.waitForBytes(before + size, 10s));
        const Bytes got = sink.bytes();
        EXPECT_EQ(Bytes(got.begin() + static_cast<std::ptrdiff_t>(before), got.end()), in);
    }
    EXPECT_TRUE(eventually(5s, [&] { return sentCount.load() == static_cast<int>(sizes.size()); }))
        << "every message reported sent";

    // The events on the wire: at most 8 KB each, and none but a message's
    // first starts with a status byte (it would be taken for a message).
    for (const Bytes& event : device->receivedEvents()) {
        EXPECT_LE(event.size(), 8192u);
        ASSERT_FALSE(event.empty());
        if (event.front() >= 0x80) {
            EXPECT_EQ(event.front(), 0xF0);
        }
    }
    EXPECT_TRUE(refusals.empty());
    // No loss marked without a sign of one. A loaded machine, or the race
    // detector's slowness, can make the server miss cycles for real, which
    // it reports as xruns; the bytes above crossed whole all the same.
    const jack::LossCounts counts = driver->losses();
    if (counts == countsBefore) {
        EXPECT_EQ(sink.losses(), lossesBefore) << "a clean exchange marks no loss";
    } else {
        EXPECT_EQ(counts.droppedEvents, countsBefore.droppedEvents);
        EXPECT_EQ(counts.lostEvents, countsBefore.lostEvents);
        std::printf("not a clean exchange on this machine: %llu xruns, %llu missed cycles\n",
                    static_cast<unsigned long long>(counts.xruns - countsBefore.xruns),
                    static_cast<unsigned long long>(
                        counts.missedCycles + counts.outputMissedCycles -
                        countsBefore.missedCycles - countsBefore.outputMissedCycles));
    }
}

TEST_F(JackDriverTest, MessagesSentBackToBackGoOutInTheirOrder) {
    // A message that fits goes into the ring on the caller's thread, one
    // that does not is fed by the driver's thread as room comes: neither
    // may overtake the other.
    RecordingSink sink;
    auto driver = driverFor(device->name(), device->name());
    ASSERT_EQ(driver->openInput(sink), MMSYSERR_NOERROR);
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
    std::size_t outBefore = 0;
    if (kWarmUpFirst) {
        driver->send(sysex(10), [] {});
        ASSERT_TRUE(device->waitForBytes(10, 10s));
        outBefore = device->received().size();
    }
    Bytes allSent;
    std::vector<int> sentOrder;
    std::mutex sentMutex;
    const std::vector<std::size_t> sizes{70000, 10, 8193, 10, 70000, 10};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const Bytes message = sysex(sizes[i], static_cast<std::uint8_t>(i + 1));
        driver->send(message, [&, i] {
            std::lock_guard lock(sentMutex);
            sentOrder.push_back(static_cast<int>(i));
        });
        allSent.insert(allSent.end(), message.begin(), message.end());
    }
    ASSERT_TRUE(device->waitForBytes(outBefore + allSent.size(), 20s));
    const Bytes out = device->received();
    EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(outBefore), out.end()), allSent);
    EXPECT_TRUE(eventually(5s, [&] {
        std::lock_guard lock(sentMutex);
        return sentOrder.size() == sizes.size();
    }));
    std::lock_guard lock(sentMutex);
    EXPECT_EQ(sentOrder, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// A client of the test's that runs late in every cycle while told to, as
// a busy machine's clients do: the server then keeps running the graph it
// had and takes up a change (a new connection) only once a cycle finishes
// in time, or its time-out passes.
class LateClient {
  public:
    LateClient() {
        jack_status_t status{};
        client_ = jack_client_open("kelvara-test-late", JackNoStartServer, &status);
        if (client_ == nullptr)
            return;
        jack_set_process_callback(client_, &LateClient::process, this);
        if (jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~LateClient() {
        if (client_ != nullptr) {
            jack_deactivate(client_);
            jack_client_close(client_);
        }
    }
    LateClient(const LateClient&) = delete;
    LateClient& operator=(const LateClient&) = delete;

    bool ok() const { return client_ != nullptr; }
    void runLate(bool late) { late_ = late; }
    // Waits until the process callback has run late `cycles` times.
    bool waitForLateCycles(std::uint64_t cycles) {
        return eventually(5s, [&] { return lateCycles_.load() >= cycles; });
    }

  private:
    static int process(jack_nframes_t frames, void* self) {
        auto* late = static_cast<LateClient*>(self);
        if (late->late_.load()) {
            const auto period = std::chrono::microseconds(std::uint64_t{frames} * 1000000 /
                                                          jack_get_sample_rate(late->client_));
            const auto until = std::chrono::steady_clock::now() + period * 3 / 2;
            while (std::chrono::steady_clock::now() < until) {
            }
            late->lateCycles_.fetch_add(1);
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    std::atomic<bool> late_{false};
    std::atomic<std::uint64_t> lateCycles_{0};
};

TEST_F(JackDriverTest, AMessageSentAtOnceAfterTheOpenArrivesWhileAClientRunsLate) {
    // While cycles run late the new connection of the output comes live
    // later than the cycle after the open: what is written before is lost.
    LateClient late;
    ASSERT_TRUE(late.ok());
    auto driver = driverFor(device->name(), device->name());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        late.runLate(true);
        ASSERT_TRUE(late.waitForLateCycles(static_cast<std::uint64_t>(round) * 20 + 2));
        const std::size_t before = device->received().size();
        ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
        const Bytes message = sysex(10, static_cast<std::uint8_t>(round));
        driver->send(message, [] {});
        ASSERT_TRUE(late.waitForLateCycles(static_cast<std::uint64_t>(round) * 20 + 20));
        late.runLate(false);
        EXPECT_TRUE(device->waitForBytes(before + message.size(), 5s)) << "the message was lost";
        const Bytes out = device->received();
        EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(before), out.end()), message);
        driver->closeOutput();
    }
}

TEST_F(JackDriverTest, OwnPortsAreNeverTakenForTheDevice) {
    // With no name wanted, the first port is taken. Our own ports are
    // listed before those of a client that comes after us, and must still
    // never be chosen (input and output are clients of their own, each
    // listing the other's port).
    RecordingSink sink;
    auto driver = driverFor("", "");
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);  // the test device's input
    device.reset();
    JackPeer later("kelvara-test-later");
    ASSERT_TRUE(later.ok());

    ASSERT_EQ(driver->openInput(sink), MMSYSERR_NOERROR);
    const std::string ours = driver->inputClientName();
    // Another client learns of a connection a little later (PipeWire).
    auto connectedTo = [&](const std::string& port, const std::string& expected) {
        return eventually(
            2s, [&] { return later.connectionsOf(port) == std::vector<std::string>{expected}; });
    };
    EXPECT_TRUE(connectedTo(later.outPort(), ours + ":in")) << "input connected elsewhere";
    driver->closeOutput();
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
    EXPECT_TRUE(connectedTo(later.inPort(), driver->outputClientName() + ":out"))
        << "output connected elsewhere";

    // A name that only a driver's own ports have matches nothing: here the
    // output client's port, which the input client lists as a source.
    RecordingSink selfSink;
    JackDriver self("kelvara-test-self-", later.name(), "kelvara-test-self");
    self.setRefusalHandler([this](bool input, const std::string& reason) {
        refusals.push_back(std::string(input ? "input" : "output") + ": " + reason);
    });
    ASSERT_EQ(self.openOutput(), MMSYSERR_NOERROR);
    EXPECT_EQ(self.openInput(selfSink), MMSYSERR_BADDEVICEID);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(refusals[0].starts_with("input: JACK: no port named like 'kelvara-test-self-' "))
        << refusals[0];
}

TEST_F(JackDriverTest, ListingShowsAliasesAndFlagsWithoutOpeningPorts) {
    ASSERT_TRUE(device->setAlias("alsa_pcm:GSP-2101/midi_capture_1"));
    // A port that stands for hardware, as a bridge to a device registers it.
    jack_status_t status{};
    jack_client_t* bridge = jack_client_open("kelvara-test-bridge", JackNoStartServer, &status);
    ASSERT_NE(bridge, nullptr);
    ASSERT_NE(jack_port_register(bridge, "capture", JACK_DEFAULT_MIDI_TYPE,
                                 JackPortIsOutput | JackPortIsPhysical | JackPortIsTerminal, 0),
              nullptr);

    std::string reason;
    const auto ports = jack::listJackMidiPorts("kelvara", reason);
    // libjack has been seen to wait for good in the close of a client that
    // never activated; the driver's closes are bounded, and so is this one.
    jack::closeWithin(jack::kCloseLimit, [bridge] { jack_client_close(bridge); });
    ASSERT_TRUE(ports) << reason;
    auto find = [](const std::vector<jack::JackMidiPort>& list, const std::string& name) {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const auto& port) { return port.name == name; });
        return it == list.end() ? nullptr : &*it;
    };
    const auto* deviceOut = find(ports->sources, device->outPort());
    ASSERT_NE(deviceOut, nullptr);
    EXPECT_EQ(deviceOut->aliases, std::vector<std::string>{"alsa_pcm:GSP-2101/midi_capture_1"});
    EXPECT_FALSE(deviceOut->physical);
    EXPECT_FALSE(deviceOut->ours);
    const auto* hardware = find(ports->sources, "kelvara-test-bridge:capture");
    ASSERT_NE(hardware, nullptr);
    EXPECT_TRUE(hardware->physical);
    EXPECT_TRUE(hardware->terminal);
    EXPECT_NE(find(ports->destinations, device->inPort()), nullptr);
    EXPECT_EQ(find(ports->sources, device->inPort()), nullptr) << "an input is no source";
}

TEST_F(JackDriverTest, ClosingWithMessagesInFlightDropsThemAndEndsInBoundedTime) {
    auto driver = driverFor(device->name(), device->name());
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
    std::atomic<int> sentAfterClose{0};
    std::atomic<bool> closed{false};
    for (int i = 0; i < 8; ++i) {
        driver->send(sysex(70000), [&] {
            if (closed.load())
                ++sentAfterClose;
        });
    }
    EXPECT_TRUE(returnsWithin(5s, [&] { driver->closeOutput(); }));
    closed = true;
    EXPECT_LT(device->received().size(), std::size_t{8} * 70000) << "not all of it was sent";

    // What the closed output left is not sent on the next open: two
    // messages sent then arrive alone, and their reports come with no
    // report of the old ones. Messages go out, and are reported, in order,
    // so a leftover would come before them.
    ASSERT_EQ(driver->openOutput(), MMSYSERR_NOERROR);
    const std::size_t before = device->received().size();
    const Bytes next = sysex(10, 3);
    const Bytes last = sysex(12, 4);
    std::atomic<int> sent{0};
    driver->send(next, [&] { ++sent; });
    driver->send(last, [&] { ++sent; });
    ASSERT_TRUE(device->waitForBytes(before + next.size() + last.size(), 5s));
    Bytes both = next;
    both.insert(both.end(), last.begin(), last.end());
    const Bytes all = device->received();
    EXPECT_EQ(Bytes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), both);
    EXPECT_TRUE(eventually(2s, [&] { return sent.load() == 2; }));
    EXPECT_EQ(sentAfterClose.load(), 0);
}

// The ports dialog's lists follow JACK's ports through the watch: a
// program's ports that come, and go again, are told of; once the watch is
// gone, nothing more.
TEST_F(JackDriverTest, PortWatchTellsOfPortsThatComeAndGo) {
    std::mutex mutex;
    std::condition_variable told;
    int times = 0;
    auto watch = jack::watchPorts([&] {
        std::lock_guard lock(mutex);
        ++times;
        told.notify_all();
    });
    ASSERT_NE(watch, nullptr);
    const auto toldSince = [&](int before) {
        std::unique_lock lock(mutex);
        return told.wait_for(lock, 10s, [&] { return times > before; });
    };
    const auto timesNow = [&] {
        std::lock_guard lock(mutex);
        return times;
    };
    int before = timesNow();
    auto plugged = std::make_unique<JackPeer>("kelvara-test-plugged");
    ASSERT_TRUE(plugged->ok());
    EXPECT_TRUE(toldSince(before)) << "a port that came was not told of";
    before = timesNow();
    plugged.reset();
    EXPECT_TRUE(toldSince(before)) << "a port that went was not told of";
    watch.reset();
    before = timesNow();
    JackPeer later("kelvara-test-later");
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(timesNow(), before);
}

class JackServerGoneTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.startAsDefault()) << "a JACK server of the test's own did not come up";
    }
    void TearDown() override { server.stop(); }

    test::JackServerProcess server{test::JackServerProcess::nameBesideFixture("-gone")};
};

TEST_F(JackServerGoneTest, AServerThatGoesAwayIsALossAndAnErrorNotAHang) {
    auto device = std::make_unique<JackPeer>("kelvara-test-device");
    ASSERT_TRUE(device->ok());
    std::vector<std::string> refusals;
    RecordingSink sink;
    JackDriver driver(device->name(), device->name());
    driver.setRefusalHandler([&](bool, const std::string& reason) { refusals.push_back(reason); });
    ASSERT_EQ(driver.openInput(sink), MMSYSERR_NOERROR);
    ASSERT_EQ(driver.openOutput(), MMSYSERR_NOERROR);
    device->send(sysex(100));
    ASSERT_TRUE(sink.waitForBytes(100, 5s));
    // (Not necessarily none: a loaded machine can make the server miss a cycle.)
    const int lossesBefore = sink.losses();

    server.kill();
    EXPECT_TRUE(sink.waitForLoss(10s, lossesBefore)) << "the server's end is a loss";
    EXPECT_GE(driver.losses().shutdowns, 1u);
    EXPECT_TRUE(returnsWithin(2s, [&] { driver.send(sysex(70000), [] {}); }));
    EXPECT_TRUE(returnsWithin(10s, [&] {
        driver.closeOutput();
        driver.closeInput();
        device.reset();
    }));
    EXPECT_EQ(driver.openInput(sink), MMSYSERR_BADDEVICEID);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], "JACK: no server answers (is a JACK server running?)");
}

}  // namespace
}  // namespace kelvara::midi
