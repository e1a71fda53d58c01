// The multimedia MIDI services as the ports call them: the calls, types and
// constants of a Windows-style MIDI API, served on this platform by the
// service layer in this folder (see midi_service.h for how a service is
// chosen). Written for this project from what the ports rely on; only the
// names and values the ports and drivers use are here.
#pragma once

#include <cstdint>

using UINT = unsigned int;
using DWORD = std::uint32_t;
// Handles, instances and notification parameters carry pointers, so they are
// pointer-sized: a 64-bit process passes 64-bit pointers through them.
using DWORD_PTR = std::uintptr_t;
using MMRESULT = UINT;

struct HMIDIIN__;
struct HMIDIOUT__;
using HMIDIIN = HMIDIIN__*;
using HMIDIOUT = HMIDIOUT__*;
using LPHMIDIIN = HMIDIIN*;
using LPHMIDIOUT = HMIDIOUT*;

// One buffer header. The caller owns header and data; the service borrows
// both from a successful add/long message until it hands the header back
// through the notification. The service writes dwBytesRecorded and dwFlags;
// it never reads or writes dwUser.
struct midihdr_tag {
    char* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwFlags = 0;
};
using MIDIHDR = midihdr_tag;
using LPMIDIHDR = midihdr_tag*;

// dwFlags bits kept by the service.
constexpr DWORD MHDR_DONE = 0x00000001;      // handed back to the owner
constexpr DWORD MHDR_PREPARED = 0x00000002;  // prepared and not yet unprepared
constexpr DWORD MHDR_INQUEUE = 0x00000004;   // held by the service

// Results.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

// Devices and callback kinds.
constexpr UINT MIDI_MAPPER = 0xFFFFFFFFu;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000u;

// Notification codes.
constexpr UINT MIM_OPEN = 0x3C1;
constexpr UINT MIM_CLOSE = 0x3C2;
constexpr UINT MIM_DATA = 0x3C3;
constexpr UINT MIM_LONGDATA = 0x3C4;
constexpr UINT MIM_ERROR = 0x3C5;
constexpr UINT MIM_LONGERROR = 0x3C6;
constexpr UINT MOM_OPEN = 0x3C7;
constexpr UINT MOM_CLOSE = 0x3C8;
constexpr UINT MOM_DONE = 0x3C9;
// The service's own: the device can no longer be reached through this open
// device (its port went away, the connection to it was broken, the MIDI
// server went away). param1: a const char* to one line that names what
// went, valid during the call. At most once for each open; nothing more
// comes through the device but the answers to its closing.
constexpr UINT MIM_DISCONNECTED = 0x3D0;
constexpr UINT MOM_DISCONNECTED = 0x3D1;
// The service's own: the MIDI server said that some client of its graph ran
// late (an xrun) while this device was open; param1: how many times since
// the last such notification. Nothing is known to be lost: a client that
// ran late may or may not have been one that carried this device's bytes.
// Bytes that were lost for certain come as MIM_ERROR or MIM_LONGERROR.
constexpr UINT MIM_XRUN = 0x3D2;

// The longest a driver holds received bytes of a message that is still
// coming before it hands them on (the JACK driver wakes its reader every
// 4096 frames: 85 ms at 48 kHz, 93 ms at 44.1 kHz). A wait that took no
// bytes for longer than this cannot take a message in chunks for silence.
constexpr DWORD MIDI_LONGEST_HOLD_MS = 100;

// Driver messages (midiInMessage): from DRVM_USER on, the service's own.
constexpr UINT DRVM_USER = 0x4000;
// param1: a std::uint64_t* that receives the number of bytes the open
// input device has received since it was opened, of whole messages or
// not, damaged or not: a sign of whether the other end is still sending.
constexpr UINT MIDM_BYTESRECEIVED = DRVM_USER + 1;

// The notification entry a CALLBACK_FUNCTION open names (passed as the
// dwCallback value). The handle is the device's, as HMIDIIN or HMIDIOUT.
using MidiInProc = void (*)(HMIDIIN, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                            DWORD_PTR param2);
using MidiOutProc = void (*)(HMIDIOUT, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2);

MMRESULT midiInOpen(LPHMIDIIN handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags);
MMRESULT midiInPrepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize);
MMRESULT midiInUnprepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize);
MMRESULT midiInAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT headerSize);
MMRESULT midiInStart(HMIDIIN handle);
MMRESULT midiInStop(HMIDIIN handle);
MMRESULT midiInReset(HMIDIIN handle);
MMRESULT midiInClose(HMIDIIN handle);
// MMSYSERR_NOTSUPPORTED for a message the service does not know.
MMRESULT midiInMessage(HMIDIIN handle, UINT message, DWORD_PTR param1, DWORD_PTR param2);

MMRESULT midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
MMRESULT midiOutPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize);
MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize);
MMRESULT midiOutLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize);
MMRESULT midiOutClose(HMIDIOUT handle);
