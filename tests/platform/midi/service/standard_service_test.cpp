// The service's promises to the ports: where notifications come from, what
// reset and close hand back and when, and the header rules.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/service/standard_service.h"

namespace kelvara::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A driver the test plays the far end of.
class LoopDriver final : public MidiDriver {
  public:
    // The answer is fixed at construction. The default, false, makes the service use its own
    // thread for notifications; CarriedNotificationsTest passes true.
    explicit LoopDriver(bool carries = false) : carries_(carries) {}
    bool carriesNotifications() const override { return carries_; }

    // The sink is stored only when the open succeeds, so after a refusal deliver() and loseData()
    // still find no sink and do nothing.
    MMRESULT openInput(MidiInputSink& sink) override {
        std::lock_guard lock(mutex_);
        if (refuseOpen)
            return MMSYSERR_NODRIVER;
        sink_ = &sink;
        return MMSYSERR_NOERROR;
    }
    // deliver() and loseData() hold the same mutex while they call the sink, so this waits for a
    // call in progress. Once it returns, neither of them can reach the old sink.
    void closeInput() override {
        std::lock_guard lock(mutex_);
        sink_ = nullptr;
    }
    MMRESULT openOutput() override { return MMSYSERR_NOERROR; }
    // Records the message and parks its completion without running it. A message therefore stays
    // in flight until the test calls completeOldestSend(), which is how the tests control when a
    // send ends.
    void send(Bytes message, std::function<void()> sent) override {
        std::lock_guard lock(mutex_);
        sentMessages.push_back(std::move(message));
        pending_.push_back(std::move(sent));
    }
    // Parked completions are destroyed without being run, so this driver never reports those
    // messages as sent.
    void closeOutput() override {
        std::lock_guard lock(mutex_);
        pending_.clear();
    }

    // From a thread of the "driver", as a real one would.
    // Returns that thread's id.
    std::thread::id deliver(const Bytes& bytes) {
        std::thread::id from;
        // The join makes the call synchronous: `from` is written before it is read, and receive()
        // has returned by the time deliver() does. Notifications queued for the service's own
        // thread may still be outstanding, which is why tests call waitIdle() afterwards.
        std::thread([&] {
            from = std::this_thread::get_id();
            // Held across receive(). The mutex is not recursive, so nothing that runs inside that
            // call on this thread may enter a driver method that locks it.
            std::lock_guard lock(mutex_);
            if (sink_ != nullptr)
                sink_->receive(bytes);
        }).join();
        return from;
    }
    void loseData() {
        std::thread([&] {
            std::lock_guard lock(mutex_);
            if (sink_ != nullptr)
                sink_->dataLost();
        }).join();
    }
    // Unlike deliver() and loseData(), this neither takes the mutex nor looks at sink_. The report
    // reaches the service even when no device is open, which the case after the close depends on.
    void disconnect(bool input, const std::string& what) {
        std::thread([&] { reportDisconnected(input, what); }).join();
    }
    std::thread::id completeOldestSend() {
        // The completion is moved out under the lock and run after it is released, so it may lead
        // back into the driver without blocking on mutex_. At least one send must be pending:
        // front() on an empty deque is undefined.
        std::function<void()> sent;
        {
            std::lock_guard lock(mutex_);
            sent = std::move(pending_.front());
            pending_.pop_front();
        }
        std::thread::id from;
        std::thread([&] {
            from = std::this_thread::get_id();
            sent();
        }).join();
        return from;
    }

    bool refuseOpen = false;
    std::vector<Bytes> sentMessages;

  private:
    const bool carries_;
    std::mutex mutex_;
    MidiInputSink* sink_ = nullptr;
    std::deque<std::function<void()>> pending_;
};

struct Notification {
    UINT msg;
    // This is dwParam1 taken as a header pointer, whatever the message. For a disconnect it is
    // really the address of the text, so it must not be followed; use `text` there.
    LPMIDIHDR header;
    // A copy made during the notification, so it stays the same if the buffer is lent and filled
    // again.
    Bytes data;
    std::thread::id thread;
    std::string text;  // MIM_DISCONNECTED, MOM_DISCONNECTED
};

// Records every notification; optionally unprepares from inside it, as the ports do.
struct Recorder {
    // Set by the fixture once the service exists. The callbacks call through it, so it must be in
    // place before a device is opened with them.
    StandardService* service = nullptr;
    bool unprepareInside = false;
    std::mutex mutex;
    std::vector<Notification> seen;

    static void inProc(HMIDIIN handle, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR) {
        // The test passes the recorder's address as the instance value at open; this cast is its
        // way back, since a static callback has no object of its own.
        auto* self = reinterpret_cast<Recorder*>(instance);
        auto* header = reinterpret_cast<LPMIDIHDR>(p1);
        Notification n{msg, header, {}, std::this_thread::get_id(), {}};
        if (msg == MIM_DISCONNECTED)
            n.text = reinterpret_cast<const char*>(p1);
        if (msg == MIM_LONGDATA || msg == MIM_LONGERROR) {
            // The length is dwBytesRecorded, not the buffer's size, so a buffer handed back unused
            // yields empty data.
            n.data.assign(header->lpData, header->lpData + header->dwBytesRecorded);
            if (self->unprepareInside) {
                // A call into the service from within its own notification. It would hang if the
                // service still held a non-recursive lock that this call needs while notifying.
                EXPECT_EQ(self->service->inUnprepareHeader(handle, header, sizeof(MIDIHDR)),
                          MMSYSERR_NOERROR);
            }
        }
        // Locked only after the call into the service, so the recorder's mutex is never held while
        // the service's lock is being taken.
        std::lock_guard lock(self->mutex);
        self->seen.push_back(std::move(n));
    }
    static void outProc(HMIDIOUT handle, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR) {
        auto* self = reinterpret_cast<Recorder*>(instance);
        auto* header = reinterpret_cast<LPMIDIHDR>(p1);
        if (msg == MOM_DONE) {
            // Output headers are unprepared on every MOM_DONE, whatever unprepareInside says; that
            // flag governs input alone.
            EXPECT_EQ(self->service->outUnprepareHeader(handle, header, sizeof(MIDIHDR)),
                      MMSYSERR_NOERROR);
        }
        std::lock_guard lock(self->mutex);
        // dwParam1 is read as text for MOM_DISCONNECTED alone. For MOM_DONE it points to a header,
        // and reading that as a string would run through unrelated memory.
        self->seen.push_back({msg,
                              header,
                              {},
                              std::this_thread::get_id(),
                              msg == MOM_DISCONNECTED ? reinterpret_cast<const char*>(p1) : ""});
    }
    // Returns copies taken under the lock, so a test can go through them while notifications are
    // still coming in. The order is that of arrival. The header pointers in the copies still lead
    // to the live headers.
    std::vector<Notification> of(UINT msg) {
        std::lock_guard lock(mutex);
        std::vector<Notification> out;
        for (const auto& n : seen)
            if (n.msg == msg)
                out.push_back(n);
        return out;
    }
};

class StandardServiceTest : public testing::Test {
  protected:
    explicit StandardServiceTest(bool driverCarriesNotifications = false) {
        auto owned = std::make_unique<LoopDriver>(driverCarriesNotifications);
        // The service takes ownership of the driver, so this raw pointer is good only as long as
        // the service lives.
        driver = owned.get();
        // The 64 is the backlog limit in bytes; BacklogOverflowIsCounted chooses its message
        // length to exceed it.
        service = std::make_unique<StandardService>(std::move(owned), 64);
        recorder.service = service.get();
    }

    // Opens input device 0 with the recorder as callback instance. A failed open is reported but
    // does not stop the test, which then goes on with whatever the handle holds.
    HMIDIIN openInput() {
        HMIDIIN handle = nullptr;
        EXPECT_EQ(service->inOpen(&handle, 0, reinterpret_cast<DWORD_PTR>(&Recorder::inProc),
                                  reinterpret_cast<DWORD_PTR>(&recorder), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        return handle;
    }
    // Prepares a buffer and then queues it; the order matters because inAddBuffer() refuses an
    // unprepared header. The slot is value-initialised by emplace_back(), so the header's flags
    // start at 0.
    LPMIDIHDR lend(HMIDIIN in, DWORD length = 16) {
        auto& slot = slots.emplace_back();
        slot.data.resize(length);
        slot.header.lpData = slot.data.data();
        slot.header.dwBufferLength = length;
        EXPECT_EQ(service->inPrepareHeader(in, &slot.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        EXPECT_EQ(service->inAddBuffer(in, &slot.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        return &slot.header;
    }

    struct Slot {
        std::vector<char> data;
        MIDIHDR header;
    };
    // Growing a deque at its end does not move its elements, so headers lent earlier keep their
    // addresses. A vector could move them while the service still holds pointers to them.
    std::deque<Slot> slots;
    Recorder recorder;
    LoopDriver* driver = nullptr;
    // Declared last and so destroyed first: the recorder and the slots still exist while the
    // service shuts down and may yet touch them.
    std::unique_ptr<StandardService> service;
};

TEST_F(StandardServiceTest, FilledBuffersComeBackFromTheServicesOwnThread) {
    recorder.unprepareInside = true;
    HMIDIIN in = openInput();
    lend(in);
    lend(in);
    ASSERT_EQ(service->inStart(in), MMSYSERR_NOERROR);
    // Two messages with other traffic around them: the note 90 40 40 between them is dropped, and
    // the F8 inside the second is taken out, leaving F0 02 F7. Each message takes one of the two
    // buffers.
    driver->deliver({0xF0, 1, 0xF7, 0x90, 0x40, 0x40, 0xF0, 2, 0xF8, 0xF7});
    service->waitIdle();

    const auto longData = recorder.of(MIM_LONGDATA);
    ASSERT_EQ(longData.size(), 2u);
    EXPECT_EQ(longData[0].data, (Bytes{0xF0, 1, 0xF7}));
    EXPECT_EQ(longData[1].data, (Bytes{0xF0, 2, 0xF7}));
    for (const auto& n : longData) {
        EXPECT_NE(n.thread, std::this_thread::get_id());
        // MHDR_DONE alone remains: the service took the buffer off its queue, and the unprepare
        // made inside the notification cleared MHDR_PREPARED.
        EXPECT_EQ(n.header->dwFlags & (MHDR_DONE | MHDR_INQUEUE | MHDR_PREPARED), MHDR_DONE);
    }
    EXPECT_EQ(service->inClose(in), MMSYSERR_NOERROR);
}

// The driver's report of lost bytes: MIM_ERROR (dwParam1 0) at once, and
// the buffer of the message that was coming in goes back as MIM_LONGERROR;
// messages before and after are whole.
TEST_F(StandardServiceTest, ALossIsAnErrorAndTheMessageItHitComesBackAsALongError) {
    HMIDIIN in = openInput();
    for (int i = 0; i < 3; ++i) lend(in);
    ASSERT_EQ(service->inStart(in), MMSYSERR_NOERROR);
    // F0 1 F7 is complete before the loss, while F0 2 is still open. The bytes 3 F7 then finish
    // that same message, so its buffer returns as F0 2 3 F7 marked as an error, and F0 4 F7 is
    // whole again.
    driver->deliver({0xF0, 1, 0xF7, 0xF0, 2});
    driver->loseData();
    driver->deliver({3, 0xF7, 0xF0, 4, 0xF7});
    service->waitIdle();

    const auto errors = recorder.of(MIM_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].header, nullptr);
    const auto damaged = recorder.of(MIM_LONGERROR);
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].data, (Bytes{0xF0, 2, 3, 0xF7}));
    EXPECT_EQ(damaged[0].header->dwFlags & (MHDR_DONE | MHDR_INQUEUE), MHDR_DONE);
    const auto whole = recorder.of(MIM_LONGDATA);
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0].data, (Bytes{0xF0, 1, 0xF7}));
    EXPECT_EQ(whole[1].data, (Bytes{0xF0, 4, 0xF7}));

    // Nothing is reported while input is stopped.
    service->inStop(in);
    driver->loseData();
    service->waitIdle();
    EXPECT_EQ(recorder.of(MIM_ERROR).size(), 1u);
    service->inClose(in);
}

// The driver's word that the device went: each open device hears it once,
// from the service's thread, with the driver's line; a device opened again
// starts without it, and a closed one hears nothing.
TEST_F(StandardServiceTest, ADeviceThatWentIsToldOnceToEachOpenDirection) {
    HMIDIIN in = openInput();
    HMIDIOUT out = nullptr;
    ASSERT_EQ(service->outOpen(&out, MIDI_MAPPER, reinterpret_cast<DWORD_PTR>(&Recorder::outProc),
                               reinterpret_cast<DWORD_PTR>(&recorder), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    driver->disconnect(true, "TEST: the device's output is gone");
    // A second report for the same direction is swallowed, and the text of the first is the one
    // kept. The output's report below is counted separately.
    driver->disconnect(true, "TEST: told again");
    driver->disconnect(false, "TEST: the device's input is gone");
    service->waitIdle();
    const auto inputTold = recorder.of(MIM_DISCONNECTED);
    ASSERT_EQ(inputTold.size(), 1u);
    EXPECT_EQ(inputTold[0].text, "TEST: the device's output is gone");
    EXPECT_NE(inputTold[0].thread, std::this_thread::get_id());
    const auto outputTold = recorder.of(MOM_DISCONNECTED);
    ASSERT_EQ(outputTold.size(), 1u);
    EXPECT_EQ(outputTold[0].text, "TEST: the device's input is gone");

    EXPECT_EQ(service->inClose(in), MMSYSERR_NOERROR);
    EXPECT_EQ(service->outClose(out), MMSYSERR_NOERROR);
    // The driver passes this on although nothing is open, so it is the service that has to discard
    // it; the count of 1 below shows that it does.
    driver->disconnect(true, "TEST: after the close");
    service->waitIdle();
    EXPECT_EQ(recorder.of(MIM_DISCONNECTED).size(), 1u);
    in = openInput();
    driver->disconnect(true, "TEST: the second open");
    service->waitIdle();
    ASSERT_EQ(recorder.of(MIM_DISCONNECTED).size(), 2u);
    EXPECT_EQ(recorder.of(MIM_DISCONNECTED)[1].text, "TEST: the second open");
    service->inClose(in);
}

TEST_F(StandardServiceTest, NothingIsRecordedBeforeStartOrAfterStop) {
    HMIDIIN in = openInput();
    lend(in);
    // Sent before inStart(). If these bytes were kept, they would take the only lent buffer, and
    // F0 1 F7 would come back instead of F0 2.
    driver->deliver({0xF0, 1, 0xF7});
    service->inStart(in);
    driver->deliver({0xF0, 2});
    service->inStop(in);  // the message so far comes back
    driver->deliver({3, 0xF7, 0xF0, 4, 0xF7});
    service->waitIdle();
    const auto longData = recorder.of(MIM_LONGDATA);
    ASSERT_EQ(longData.size(), 1u);
    EXPECT_EQ(longData[0].data, (Bytes{0xF0, 2}));
    service->inClose(in);
}

TEST_F(StandardServiceTest, ResetHandsBackEveryHeldBufferBeforeItReturns) {
    HMIDIIN in = openInput();
    service->inStart(in);
    lend(in);
    lend(in);
    lend(in);
    driver->deliver({0xF0, 7});  // part of a message in the first buffer
    // Buffers come back in the order they were lent: the part-filled one with its two bytes, then
    // the two untouched ones with zero bytes recorded.
    ASSERT_EQ(service->inReset(in), MMSYSERR_NOERROR);
    const auto longData = recorder.of(MIM_LONGDATA);  // no waitIdle: reset waited
    ASSERT_EQ(longData.size(), 3u);
    EXPECT_EQ(longData[0].data, (Bytes{0xF0, 7}));
    EXPECT_TRUE(longData[1].data.empty());
    EXPECT_TRUE(longData[2].data.empty());
    service->inClose(in);
}

TEST_F(StandardServiceTest, NoNotificationAfterCloseReturns) {
    HMIDIIN in = openInput();
    service->inStart(in);
    lend(in);
    lend(in);
    ASSERT_EQ(service->inClose(in), MMSYSERR_NOERROR);
    // Buffers still lent come back before the close completes.
    const std::size_t atClose = recorder.seen.size();
    EXPECT_EQ(recorder.of(MIM_LONGDATA).size(), 2u);
    // MIM_CLOSE ends the sequence, after the two lent buffers, so an owner that sees it has all
    // its buffers back.
    EXPECT_EQ(recorder.seen.back().msg, MIM_CLOSE);

    driver->deliver({0xF0, 1, 0xF7});
    service->waitIdle();
    // Compares the count of all notifications, not just long data, so a late message of any kind
    // would show.
    EXPECT_EQ(recorder.seen.size(), atClose);
    // The handle is dead.
    MIDIHDR header{};
    // This header is not prepared either, yet the result is the handle error: the handle is judged
    // before the header.
    EXPECT_EQ(service->inAddBuffer(in, &header, sizeof header), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(service->inClose(in), MMSYSERR_INVALHANDLE);
}

TEST_F(StandardServiceTest, HeaderRules) {
    HMIDIIN in = openInput();
    std::vector<char> data(8);
    MIDIHDR header{};
    header.lpData = data.data();
    header.dwBufferLength = 8;
    EXPECT_EQ(service->inAddBuffer(in, &header, sizeof header), MIDIERR_UNPREPARED);
    // One byte short of a full MIDIHDR is refused, and the header stays usable: the same header is
    // prepared successfully on the next line.
    EXPECT_EQ(service->inPrepareHeader(in, &header, sizeof header - 1), MMSYSERR_INVALPARAM);
    ASSERT_EQ(service->inPrepareHeader(in, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(service->inAddBuffer(in, &header, sizeof header), MMSYSERR_NOERROR);
    // A header that is already queued can be neither queued again nor unprepared. inReset() below
    // takes it off the queue, after which the same unprepare succeeds.
    EXPECT_EQ(service->inAddBuffer(in, &header, sizeof header), MIDIERR_STILLPLAYING);
    EXPECT_EQ(service->inUnprepareHeader(in, &header, sizeof header), MIDIERR_STILLPLAYING);
    service->inReset(in);
    EXPECT_EQ(service->inUnprepareHeader(in, &header, sizeof header), MMSYSERR_NOERROR);

    HMIDIIN second = nullptr;
    // Device 0 is already open, hence MMSYSERR_ALLOCATED. Device 1 does not exist, which is a
    // different error from being in use.
    EXPECT_EQ(service->inOpen(&second, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_ALLOCATED);
    EXPECT_EQ(service->inOpen(&second, 1, 0, 0, CALLBACK_FUNCTION), MMSYSERR_BADDEVICEID);
    service->inClose(in);
}

TEST_F(StandardServiceTest, RefusedDriverOpenLeavesTheDeviceFree) {
    driver->refuseOpen = true;
    HMIDIIN in = nullptr;
    EXPECT_EQ(service->inOpen(&in, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_NODRIVER);
    driver->refuseOpen = false;
    // Succeeds only if the refused open gave up its claim on device 0; otherwise the result would
    // be MMSYSERR_ALLOCATED, as in HeaderRules.
    EXPECT_EQ(service->inOpen(&in, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    service->inClose(in);
}

TEST_F(StandardServiceTest, BacklogOverflowIsCounted) {
    HMIDIIN in = openInput();
    service->inStart(in);
    Bytes big{0xF0};
    // resize() counts the F0 already there, so this makes F0 and 99 data bytes; with the F7 the
    // message is 101 bytes. No buffer has been lent, so all of it would have to wait in the
    // backlog.
    big.resize(100, 0x01);  // more than the 64-byte backlog of this fixture
    big.push_back(0xF7);
    driver->deliver(big);
    // Three bytes fit because the long message was dropped whole and leaves no part of itself in
    // the backlog. Lending a buffer below is what brings this one out.
    driver->deliver({0xF0, 5, 0xF7});
    EXPECT_EQ(service->droppedMessages(), 1u);
    lend(in);
    service->waitIdle();
    ASSERT_EQ(recorder.of(MIM_LONGDATA).size(), 1u);
    EXPECT_EQ(recorder.of(MIM_LONGDATA)[0].data, (Bytes{0xF0, 5, 0xF7}));
    service->inClose(in);
}

TEST_F(StandardServiceTest, LongMessageReturnsAtOnceAndIsDoneFromTheNotificationThread) {
    HMIDIOUT out = nullptr;
    ASSERT_EQ(service->outOpen(&out, MIDI_MAPPER, reinterpret_cast<DWORD_PTR>(&Recorder::outProc),
                               reinterpret_cast<DWORD_PTR>(&recorder), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<char> request{'\xF0', 0x01, '\xF7'};
    // The 3 is dwBufferLength and the zeros include dwFlags, so each header has to be prepared
    // before it is sent. Both point at the same bytes, and only the header's address tells them
    // apart in MOM_DONE.
    MIDIHDR first{request.data(), 3, 0, 0, 0};
    MIDIHDR second{request.data(), 3, 0, 0, 0};
    for (MIDIHDR* h : {&first, &second}) {
        ASSERT_EQ(service->outPrepareHeader(out, h, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(service->outLongMsg(out, h, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }
    service->waitIdle();
    // waitIdle() returned with both completions still parked in the driver, so a send in flight
    // does not count as work it waits for.
    EXPECT_TRUE(recorder.of(MOM_DONE).empty());  // nothing has gone out yet
    EXPECT_EQ(driver->sentMessages, (std::vector<Bytes>{{0xF0, 1, 0xF7}, {0xF0, 1, 0xF7}}));

    driver->completeOldestSend();
    service->waitIdle();
    ASSERT_EQ(recorder.of(MOM_DONE).size(), 1u);
    EXPECT_EQ(recorder.of(MOM_DONE)[0].header, &first);
    EXPECT_NE(recorder.of(MOM_DONE)[0].thread, std::this_thread::get_id());

    // Closing with the second still in flight hands it back before returning.
    ASSERT_EQ(service->outClose(out), MMSYSERR_NOERROR);
    ASSERT_EQ(recorder.of(MOM_DONE).size(), 2u);
    EXPECT_EQ(recorder.of(MOM_DONE)[1].header, &second);
    // Compares all the flags, not a masked part: neither MHDR_PREPARED nor MHDR_INQUEUE may be
    // left over.
    EXPECT_EQ(second.dwFlags, MHDR_DONE);  // unprepared inside the notification
}

// A driver whose threads may carry the notifications (JACK's, ALSA's): each
// comes on the thread of the driver's call that gave rise to it, once that
// call let go of the service's lock, in order, one at a time; the service's
// own thread is not woken for it. What the owner's calls post meanwhile
// still comes from a thread other than the owner's.
class CarriedNotificationsTest : public StandardServiceTest {
  protected:
    CarriedNotificationsTest() : StandardServiceTest(true) {}
};

TEST_F(CarriedNotificationsTest, EachComesOnTheDriversThreadInItsOrder) {
    recorder.unprepareInside = true;  // a call into the service from inside one
    HMIDIIN in = openInput();
    lend(in);
    lend(in);
    lend(in);
    ASSERT_EQ(service->inStart(in), MMSYSERR_NOERROR);
    // Lets the notifications posted by the owner's calls, such as MIM_OPEN, go out first, so the
    // deliveries below start with nothing queued ahead of them.
    service->waitIdle();
    // Two messages in one call, so both notifications must carry this thread's id. The next
    // delivery uses a thread of its own. The two ids are not compared with each other, since an id
    // may be reused once its thread has ended.
    const std::thread::id first = driver->deliver({0xF0, 1, 0xF7, 0xF0, 2, 0xF7});
    const std::thread::id second = driver->deliver({0xF0, 3, 0xF7});
    driver->loseData();  // nothing was coming in: MIM_ERROR alone
    service->waitIdle();

    const auto longData = recorder.of(MIM_LONGDATA);
    ASSERT_EQ(longData.size(), 3u);
    EXPECT_EQ(longData[0].data, (Bytes{0xF0, 1, 0xF7}));
    EXPECT_EQ(longData[1].data, (Bytes{0xF0, 2, 0xF7}));
    EXPECT_EQ(longData[2].data, (Bytes{0xF0, 3, 0xF7}));
    EXPECT_EQ(longData[0].thread, first);
    EXPECT_EQ(longData[1].thread, first);
    EXPECT_EQ(longData[2].thread, second);
    EXPECT_EQ(recorder.of(MIM_ERROR).size(), 1u);

    HMIDIOUT out = nullptr;
    ASSERT_EQ(service->outOpen(&out, MIDI_MAPPER, reinterpret_cast<DWORD_PTR>(&Recorder::outProc),
                               reinterpret_cast<DWORD_PTR>(&recorder), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<char> request{'\xF0', 0x01, '\xF7'};
    MIDIHDR header{request.data(), 3, 0, 0, 0};
    ASSERT_EQ(service->outPrepareHeader(out, &header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(service->outLongMsg(out, &header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    const std::thread::id sender = driver->completeOldestSend();
    service->waitIdle();
    ASSERT_EQ(recorder.of(MOM_DONE).size(), 1u);
    EXPECT_EQ(recorder.of(MOM_DONE)[0].thread, sender);

    // The owner's own calls are never answered on its thread.
    ASSERT_EQ(service->outClose(out), MMSYSERR_NOERROR);
    // Input is closed after output, which is why MIM_CLOSE is expected as the last notification of
    // all.
    ASSERT_EQ(service->inClose(in), MMSYSERR_NOERROR);
    for (UINT msg : {UINT{MIM_OPEN}, UINT{MIM_CLOSE}, UINT{MOM_OPEN}, UINT{MOM_CLOSE}}) {
        ASSERT_EQ(recorder.of(msg).size(), 1u) << msg;
        EXPECT_NE(recorder.of(msg)[0].thread, std::this_thread::get_id()) << msg;
    }
    // `seen` is read directly here, hence the lock. of() takes the same mutex, so it must not be
    // called from this point on.
    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.seen.back().msg, UINT{MIM_CLOSE}) << "MIM_CLOSE last";
}

}  // namespace
}  // namespace kelvara::midi
