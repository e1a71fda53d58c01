// A WinMM of the tests' own behind system_winmm.h, so that the driver runs
// on any machine. One system per process, as the real one: the devices it
// lists, the buffers an open input holds, what an open output was sent.
// The test's thread plays the system's: what it delivers is noticed to the
// driver from there, as the system calls back from a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/midi/drivers/winmm/system_winmm.h"

namespace kelvara::midi::winmm::fake {

// Forgets everything; lists these devices.
void reset(std::vector<DeviceCaps> inputs, std::vector<DeviceCaps> outputs);
void setDevices(std::vector<DeviceCaps> inputs, std::vector<DeviceCaps> outputs);

// The id the input (output) was opened on; -1 while none is open.
int openInputDevice();
int openOutputDevice();

// Waits (a few seconds at most) until the open input holds `count` buffers
// again; false if it does not.
bool waitForBuffers(std::size_t count);
std::size_t heldBuffers();

// As a device's bytes come: into the buffers the input holds, one after
// the other, each given back when full or at an F7. Waits for a buffer
// when none is held (as a test of recycling: the system would drop them);
// false when none came.
bool deliverLong(std::span<const std::uint8_t> bytes);
// A notice on the input: a short message, an error, a LongError with the
// next buffer, the system's close.
void deliverShort(std::uint32_t message);
void deliverError();
bool deliverLongError();
void closeInputBySystem();

// What the buffers, the messages and starts are answered with from now on.
void failAddBuffer(Result result);
void failSendLong(Result result);

// Whether an output's long message is said done as soon as it is taken (as
// Wine's driver does, inside midiOutLongMsg), or only on finishLongs().
void setDoneAtOnce(bool atOnce);
// Says every long message taken so far done.
void finishLongs();
// Waits until `count` messages were sent; the messages.
bool waitForSent(std::size_t count);
std::vector<std::vector<std::uint8_t>> sentMessages();

}  // namespace kelvara::midi::winmm::fake
