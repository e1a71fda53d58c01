// What the standard service needs of a driver: a byte stream in, whole
// messages out. Buffers, notifications and the rules of the MIDI calls are
// the service's; a driver only moves bytes, and says which port each open
// used or why it refused.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/midi/endpoints/port_types.h"
#include "platform/midi/winmm/mmsystem.h"

namespace kelvara::midi {

class MidiInputSink {
  public:
    virtual ~MidiInputSink() = default;
    // Received bytes, in any chunking. Called from a thread of the driver's
    // (never a real-time thread); never from inside openInput/closeInput.
    virtual void receive(std::span<const std::uint8_t> bytes) = 0;
    // Input or output bytes may have been lost here, between the bytes
    // received before and those after (as far as the driver can place it).
    // From a thread of the driver's, never a real-time one.
    virtual void dataLost() {}
    // The MIDI server said `count` times that some client ran late (an
    // xrun): the bytes around may be whole or not, nothing tells which.
    // From a thread of the driver's, never a real-time one, before the
    // bytes received after the driver learnt of it.
    virtual void xrunsReported(std::uint32_t count) { static_cast<void>(count); }
};

class MidiDriver {
  public:
    virtual ~MidiDriver() = default;

    // MMSYSERR_NOERROR, having told the opened handler which port it took,
    // or a refusal, having told the refusal handler why. From success until
    // closeInput() returns, received bytes reach the sink.
    virtual MMRESULT openInput(MidiInputSink& sink) = 0;
    virtual void closeInput() = 0;

    virtual MMRESULT openOutput() = 0;
    // Sends one message without waiting for it to go out; `sent` runs once it
    // has, on a thread of the driver's, unless closeOutput() came first.
    virtual void send(std::vector<std::uint8_t> message, std::function<void()> sent) = 0;
    // After it returns no `sent` runs any more; unsent messages are dropped.
    virtual void closeOutput() = 0;

    // True when every call into the sink, every `sent` and every
    // disconnection comes from a thread of the driver's own, one that is no
    // real-time thread, holds none of the driver's locks and may wait: the
    // service then delivers the notifications those calls give rise to on
    // that thread, instead of waking a thread of its own for each.
    virtual bool carriesNotifications() const { return false; }

    // Called by the driver after it delivered something on a clock's
    // schedule, so that a virtual clock sees the delivery settled. The
    // service sets it; drivers that need it call it outside their locks.
    void setSettle(std::function<void()> settle) { settle_ = std::move(settle); }

    // Where a driver says what its opens did, on the opening thread: the
    // port it took, or one line of why not ("JACK: no ports (is a JACK
    // server running?)"). Nothing goes to the terminal: the front ends say
    // it. A driver that tries others takes theirs to join them.
    using RefusalHandler = std::function<void(bool input, const std::string& reason)>;
    using OpenedHandler = std::function<void(bool input, const OpenedPort& port)>;
    void setRefusalHandler(RefusalHandler handler) { refusalHandler_ = std::move(handler); }
    void setOpenedHandler(OpenedHandler handler) { openedHandler_ = std::move(handler); }

    // Where a driver says that an open direction can no longer reach the
    // device: the device's port went away, the connection to it was broken,
    // or the MIDI server went away. `what` is one line that names the port
    // ("JACK: gsp2101-sim:gsp2101-out is gone"). From a thread of the
    // driver's (never a real-time one, never inside an open or a close),
    // while the direction is open; the service tells the front ends once.
    // The service sets it before the first open.
    using DisconnectHandler = std::function<void(bool input, const std::string& what)>;
    void setDisconnectHandler(DisconnectHandler handler) {
        disconnectHandler_ = std::move(handler);
    }

  protected:
    void settle() const {
        if (settle_) {
            settle_();
        }
    }

    void refuse(bool input, const std::string& reason) const {
        if (refusalHandler_)
            refusalHandler_(input, reason);
    }
    void reportOpened(bool input, const OpenedPort& port) const {
        if (openedHandler_)
            openedHandler_(input, port);
    }
    void reportDisconnected(bool input, const std::string& what) const {
        if (disconnectHandler_)
            disconnectHandler_(input, what);
    }

  private:
    std::function<void()> settle_;
    RefusalHandler refusalHandler_;
    OpenedHandler openedHandler_;
    DisconnectHandler disconnectHandler_;
};

}  // namespace kelvara::midi
