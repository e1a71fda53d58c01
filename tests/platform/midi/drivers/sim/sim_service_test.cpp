// The ports against the simulated device in the process, on a virtual
// clock: cable timing, late and missing answers, and the environment's way
// of choosing it, all in virtual seconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "device/gsp2101/simulated/program_bank.h"
#include "device/gsp2101/simulated/simulated_gsp2101.h"
#include "platform/midi/drivers/sim/driver.h"
#include "platform/midi/drivers/sim/port_listing.h"
#include "platform/midi/selection/midi_ports.h"
#include "platform/midi/selection/service_factory.h"
#include "platform/midi/service/standard_service.h"
#include "tests/support/virtual_clock.h"
#include "win_midi/win_midi_in.h"
#include "win_midi/win_midi_out.h"

namespace kelvara::midi {
namespace {

using sim::Bytes;

// Builds the service by hand, so that the test holds the clock, the service and the driver. The
// port objects are locals of each test body and so are gone before TearDown takes the service
// away.
class SimOnVirtualClock : public testing::Test {
  protected:
    void TearDown() override {
        installService(nullptr);  // before the clock it runs on
        service.reset();
        platform::installClock(nullptr);
    }

    // Call it once, before any port is made. The clock is installed first because the driver and
    // the service are built to run on it. The options must be valid, since the setup is
    // dereferenced at once.
    void start(const std::string& options) {
        clock = std::make_shared<platform::VirtualClock>();
        platform::installClock(clock);
        auto owned = std::make_unique<SimDriver>(*sim::makeSimulatedGsp2101(options, nullptr),
                                                 sim::kSimulatedGsp2101PortName, clock);
        // Taken before the move: the service owns the driver from the next line on, so this
        // pointer is good only as long as the service is.
        driver = owned.get();
        service = std::make_shared<StandardService>(std::move(owned));
        // The hook runs waitIdle() on the service, so virtual time and the service's own work keep
        // step. It holds a plain pointer and does not keep the service alive.
        clock->setSettleHook([s = service.get()] { s->waitIdle(); });
        installService(service);
    }

    // The next block, or empty when none came within the time-out.
    std::optional<Bytes> next(WinMIDIIn& in, std::uint32_t timeoutMs = 5000) {
        midihdr_tag* block = in.getHeaderPacket(timeoutMs);
        if (block == nullptr)
            return std::nullopt;
        // Copied before the block is given back, and only up to the recorded length, as the buffer
        // may be larger than the message.
        Bytes bytes(block->lpData, block->lpData + block->dwBytesRecorded);
        in.freeHeaderPacket(block);
        return bytes;
    }

    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<StandardService> service;
    SimDriver* driver = nullptr;
};

TEST_F(SimOnVirtualClock, AnswersArriveWholeInOrderAtCableSpeed) {
    start("");
    WinMIDIIn in;
    WinMIDIOut out;
    // Requests count programs from 1 and the answers from 0, so request 2 is answered with index 1
    // throughout.
    const Bytes r = sim::dumpRequest(2);  // a program with a user algorithm
    ASSERT_EQ(out.sendRaw(r.data(), static_cast<std::uint16_t>(r.size())), MIDI_OK);
    EXPECT_EQ(next(in), sim::acknowledgement(1));
    EXPECT_EQ(next(in), sim::programDump(1));
    EXPECT_EQ(next(in), sim::algorithmPacket(1));

    // 31,250 bit/s: every byte both ways takes 0.32 ms; deliveries come in
    // 10 ms slices.
    const std::uint64_t bytes = r.size() + sim::acknowledgement(1).size() +
                                sim::programDump(1).size() + sim::algorithmPacket(1).size();
    const double cableMs = static_cast<double>(bytes) * 0.32;
    // The lower bound shows that no byte beat the cable; the upper one leaves room for three
    // slices. With 1,000 bytes in all, the clock would have to stand between 320 and 350 ms.
    EXPECT_GE(clock->now(), cableMs);
    EXPECT_LE(clock->now(), cableMs + 30);
    const auto traffic = driver->traffic();
    EXPECT_EQ(traffic.received, r.size());
    // What the device sent is the total less the request, so nothing was sent twice or left out.
    EXPECT_EQ(traffic.sent, bytes - r.size());
}

TEST_F(SimOnVirtualClock, LateAnswerOutlastsOneWaitAndSilenceEveryWait) {
    // The options name programs as requests do, from 1: the answer to 7 is held back for 6,000 ms,
    // and 8 is never answered.
    start("late=6000@7,silent=8");
    WinMIDIIn in;
    WinMIDIOut out;
    const Bytes late = sim::dumpRequest(7);
    out.sendRaw(late.data(), 10);
    EXPECT_FALSE(next(in, 5000));
    // A wait that times out moves the clock by exactly its time-out, here from 0 to 5,000.
    EXPECT_EQ(clock->now(), 5000u);
    // The answer is still taken by a second wait, about 1,000 ms into it, with no new request
    // sent.
    EXPECT_EQ(next(in, 5000), sim::acknowledgement(6));
    // Only a lower bound, because cable time is added to the delay when "instant" is not among the
    // options.
    EXPECT_GE(clock->now(), 6000u);
    EXPECT_EQ(next(in), sim::programDump(6));

    const Bytes silent = sim::dumpRequest(8);
    out.sendRaw(silent.data(), 10);
    // The clock has moved on by now, so the silent wait is measured as a difference.
    const std::uint32_t before = clock->now();
    EXPECT_FALSE(next(in, 1000));
    EXPECT_EQ(clock->now() - before, 1000u);
}

TEST_F(SimOnVirtualClock, MessageLongerThanABufferArrivesInTwo) {
    start("instant,oversize=3");
    WinMIDIIn in;
    WinMIDIOut out;
    const Bytes r = sim::dumpRequest(3);
    out.sendRaw(r.data(), 10);
    EXPECT_EQ(next(in), sim::acknowledgement(2));
    EXPECT_EQ(next(in), sim::programDump(2));
    const auto first = next(in);
    const auto second = next(in);
    ASSERT_TRUE(first && second);
    // The first block is a full buffer of 65,536 bytes; the second carries the rest.
    EXPECT_EQ(first->size(), 65536u);
    Bytes joined = *first;
    joined.insert(joined.end(), second->begin(), second->end());
    // Comparing the joined parts shows that no byte was lost or repeated where the message was
    // split.
    EXPECT_EQ(joined, sim::algorithmPacket(2, sim::kOversizeLength));
}

// What a run sees of lose=N: the port counts the loss and withholds the
// damaged dump; asked again, the device answers whole.
TEST_F(SimOnVirtualClock, ALostAnswerIsCountedAndWithheldTheSecondComesWhole) {
    start("lose=1");
    WinMIDIIn in;
    WinMIDIOut out;
    const Bytes r = sim::dumpRequest(1);  // no user algorithm
    out.sendRaw(r.data(), 10);
    EXPECT_EQ(next(in), sim::acknowledgement(0));
    EXPECT_FALSE(next(in)) << "the damaged dump is not handed out";
    EXPECT_EQ(in.lossCount(), 2u);  // the loss, and the damaged message

    // The loss strikes once: the same request now gets its whole answer, and the count stays at 2
    // instead of growing.
    out.sendRaw(r.data(), 10);
    EXPECT_EQ(next(in), sim::acknowledgement(0));
    EXPECT_EQ(next(in), sim::programDump(0));
    EXPECT_EQ(in.lossCount(), 2u);
}

class SimFromEnvironment : public testing::Test {
  protected:
    // The service, the clock and the variables are shared by the whole process; left in place,
    // they would decide which driver later tests get.
    void TearDown() override {
        installService(nullptr);
        platform::installClock(nullptr);
        unsetenv("KELVARA_MIDI");
        unsetenv("KELVARA_SIM");
    }
};

TEST_F(SimFromEnvironment, RunsDeterministicallyOnAnInstalledVirtualClock) {
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::installClock(clock);
    setenv("KELVARA_MIDI", "sim", 1);
    setenv("KELVARA_SIM", "instant", 1);
    // No service is handed in, so the ports get one made from the two variables, which therefore
    // have to be set before this.
    installService(nullptr);
    WinMIDIIn in;
    WinMIDIOut out;
    const Bytes r = sim::dumpRequest(1);
    out.sendRaw(r.data(), 10);
    for (const Bytes& expected : {sim::acknowledgement(0), sim::programDump(0)}) {
        midihdr_tag* block = in.getHeaderPacket(5000);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Bytes(block->lpData, block->lpData + block->dwBytesRecorded), expected);
        in.freeHeaderPacket(block);
    }
    // Program 1 has no user algorithm, so nothing follows the dump and the wait runs out.
    EXPECT_EQ(in.getHeaderPacket(1000), nullptr);
    EXPECT_EQ(clock->now(), 1000u);  // instant: no time passed before the silence
}

TEST_F(SimFromEnvironment, BadOptionsRefuseTheOpenWithAReason) {
    setenv("KELVARA_MIDI", "sim", 1);
    setenv("KELVARA_SIM", "instant,sometimes", 1);
    installService(nullptr);
    HMIDIIN in = nullptr;
    // The open is refused before any callback could be needed, so passing none does no harm.
    EXPECT_NE(midiInOpen(&in, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    // The reason names the one option that is wrong, not the valid "instant" before it.
    EXPECT_EQ(lastOpenFailure(true), "KELVARA_SIM: bad option 'sometimes': unknown option");
}

// The driver simulates whichever device the program offered: its ports
// carry that device's name, and its answers cross the cables. Without one
// offered, the driver has no ports, and an open says why.
class EchoDevice final : public sim::SimulatedDevice {
  public:
    std::vector<sim::Reply> receive(std::span<const std::uint8_t> bytes) override {
        received_ += bytes.size();
        // The reply carries the length of what came in, so a test can tell that the bytes arrived:
        // 4 bytes give F0 7E 04 F7. The length has to stay below 128 to be a valid data byte
        // inside a SysEx message.
        return {sim::Reply(5, {0xF0, 0x7E, static_cast<std::uint8_t>(bytes.size()), 0xF7})};
    }
    std::vector<std::string> takeNotes() override { return {"echoed"}; }
    std::uint64_t bytesReceived() const override { return received_; }

  private:
    std::uint64_t received_ = 0;
};

TEST_F(SimFromEnvironment, SimulatesTheDeviceTheProgramOffered) {
    // The offer is process-wide, so the destructor puts the usual device back on every way out, a
    // failed ASSERT included.
    struct GspOfferedAgain {
        ~GspOfferedAgain() { sim::offerSimulatedGsp2101(); }
    } gspOfferedAgain;
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::installClock(clock);
    setenv("KELVARA_MIDI", "sim", 1);
    setenv("KELVARA_SIM", "instant", 1);

    // The factory gets the text of KELVARA_SIM; "instant" makes the comparison true and so
    // switches cable timing off.
    sim::offerSimulatedDevice({"Echo (simulated)", [](std::string_view options, std::string*) {
                                   sim::SimulatedSetup setup;
                                   setup.device = std::make_unique<EchoDevice>();
                                   setup.instant = options == "instant";
                                   return std::optional<sim::SimulatedSetup>(std::move(setup));
                               }});
    installService(nullptr);
    EXPECT_EQ(simulated::listPorts().inputs.at(0).name, "Echo (simulated)");
    {
        // The ports end with this block, before the device they talk to is withdrawn.
        WinMIDIIn in;
        WinMIDIOut out;
        ASSERT_EQ(in.initMIDIIn(), MIDI_OK);
        EXPECT_EQ(openedInput(), (OpenedPort{DriverKind::Sim, "Echo (simulated)"}));
        const Bytes message{0xF0, 0x01, 0x02, 0xF7};
        ASSERT_EQ(out.sendRaw(message.data(), 4), MIDI_OK);
        midihdr_tag* block = in.getHeaderPacket(5000);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Bytes(block->lpData, block->lpData + block->dwBytesRecorded),
                  (Bytes{0xF0, 0x7E, 0x04, 0xF7}));
        in.freeHeaderPacket(block);
        EXPECT_EQ(clock->now(), 5u);  // instant, as its options asked: the reply's delay alone
    }

    // An empty offer withdraws the device; the service made for it is then dropped, so that the
    // next open has to look again.
    sim::offerSimulatedDevice({});
    installService(nullptr);
    EXPECT_TRUE(simulated::listPorts().inputs.empty());
    HMIDIIN in = nullptr;
    EXPECT_NE(midiInOpen(&in, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    EXPECT_EQ(lastOpenFailure(true), "this program has no simulated device");
}

}  // namespace
}  // namespace kelvara::midi
