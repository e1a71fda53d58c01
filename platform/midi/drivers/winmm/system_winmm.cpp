// The only file of ours that sees the system's WinMM (system_winmm.h says
// why). It includes nothing of ours but that header.
#include "platform/midi/drivers/winmm/system_winmm.h"

// windows.h first: mmsystem.h needs its types.
#include <windows.h>
// (a group of its own, so that sorting the includes keeps it first)
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kelvara::midi::winmm {
namespace {

// How long a close waits for the callbacks still to come: the buffers a
// reset gives back, the close's own notice. Every system we know makes
// them at once, but may deliver them later, from its own thread (Wine
// does): the memory they point to must outlive them.
constexpr DWORD kCallbackMillis = 2000;

std::string utf8(const WCHAR* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(length) - 1);
    return out;
}

Notice noticeOf(UINT message) {
    switch (message) {
        case MIM_OPEN:
        case MOM_OPEN:
            return Notice::Opened;
        case MIM_CLOSE:
        case MOM_CLOSE:
            return Notice::Closed;
        case MIM_DATA:
            return Notice::Data;
        case MIM_LONGDATA:
            return Notice::LongData;
        case MIM_ERROR:
            return Notice::Error;
        case MIM_LONGERROR:
            return Notice::LongError;
        case MOM_DONE:
            return Notice::Done;
        default:
            return Notice::Other;
    }
}

// Whether the process has called WinMM: only then is its MIDI driver loaded.
std::atomic<bool> winmmUsed{false};

bool underWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Waits until `done` holds, a little at a time; false when it still does
// not after kCallbackMillis.
template <typename Done>
bool waitUntil(Done done) {
    for (DWORD waited = 0; !done(); ++waited) {
        if (waited >= kCallbackMillis)
            return false;
        Sleep(1);
    }
    return true;
}

}  // namespace

std::string resultText(Result result) {
    char text[MAXERRORLENGTH] = {};
    if (midiInGetErrorTextA(result, text, sizeof text) == MMSYSERR_NOERROR && text[0] != '\0')
        return text;
    return "WinMM error " + std::to_string(result);
}

bool meansDeviceGone(Result result) {
    return result == MMSYSERR_NODRIVER || result == MIDIERR_NODEVICE ||
           result == MMSYSERR_INVALHANDLE || result == MMSYSERR_BADDEVICEID;
}

void endProcessIfUnderWine(int status) {
    if (!winmmUsed.load() || !underWine())
        return;
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
}

std::vector<DeviceCaps> inputDevices() {
    winmmUsed = true;
    std::vector<DeviceCaps> devices;
    const UINT count = midiInGetNumDevs();
    for (UINT id = 0; id < count; ++id) {
        MIDIINCAPSW caps{};
        DeviceCaps device;
        if (midiInGetDevCapsW(id, &caps, sizeof caps) == MMSYSERR_NOERROR)
            device.name = utf8(caps.szPname);
        devices.push_back(std::move(device));
    }
    return devices;
}

std::vector<DeviceCaps> outputDevices() {
    winmmUsed = true;
    std::vector<DeviceCaps> devices;
    const UINT count = midiOutGetNumDevs();
    for (UINT id = 0; id < count; ++id) {
        MIDIOUTCAPSW caps{};
        DeviceCaps device;
        if (midiOutGetDevCapsW(id, &caps, sizeof caps) == MMSYSERR_NOERROR) {
            device.name = utf8(caps.szPname);
            device.synthesizer = caps.wTechnology != MOD_MIDIPORT;
        }
        devices.push_back(std::move(device));
    }
    return devices;
}

// ---- input -------------------------------------------------------------------

struct SystemInput::State {
    NoticeFunction notice = nullptr;
    void* context = nullptr;
    HMIDIIN handle = nullptr;
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<MIDIHDR> headers;
    // Buffers given to the system whose callback has not yet ended, and
    // whether the close's has: until then the callback may still read
    // this state, its headers and the driver's context.
    std::atomic<int> held{0};
    std::atomic<bool> closeNoticed{false};
};

namespace {

void CALLBACK inputCallback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                            DWORD_PTR) {
    auto* state = reinterpret_cast<SystemInput::State*>(instance);
    Notification notification;
    notification.notice = noticeOf(message);
    const bool buffer =
        notification.notice == Notice::LongData || notification.notice == Notice::LongError;
    if (buffer) {
        const auto* header = reinterpret_cast<const MIDIHDR*>(param1);
        notification.buffer = static_cast<std::size_t>(header->dwUser);
        notification.bytes = header->dwBytesRecorded;
    } else if (notification.notice == Notice::Data || notification.notice == Notice::Error) {
        notification.message = static_cast<std::uint32_t>(param1);
    }
    state->notice(state->context, notification);
    // The last touch of the state: a close may free it from here on.
    if (buffer)
        state->held.fetch_sub(1);
    else if (notification.notice == Notice::Closed)
        state->closeNoticed.store(true);
}

}  // namespace

SystemInput::SystemInput(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<SystemInput> SystemInput::open(unsigned device, std::size_t buffers,
                                               std::size_t bufferBytes, NoticeFunction notice,
                                               void* context, Result& result) {
    auto state = std::make_unique<State>();
    state->notice = notice;
    state->context = context;
    state->bytes.assign(buffers, std::vector<std::uint8_t>(bufferBytes));
    state->headers.assign(buffers, MIDIHDR{});
    result = midiInOpen(&state->handle, device, reinterpret_cast<DWORD_PTR>(&inputCallback),
                        reinterpret_cast<DWORD_PTR>(state.get()), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR)
        return nullptr;
    for (std::size_t i = 0; i < buffers; ++i) {
        MIDIHDR& header = state->headers[i];
        header.lpData = reinterpret_cast<LPSTR>(state->bytes[i].data());
        header.dwBufferLength = static_cast<DWORD>(bufferBytes);
        header.dwUser = i;
        result = midiInPrepareHeader(state->handle, &header, sizeof header);
        if (result != MMSYSERR_NOERROR) {
            auto failed = std::unique_ptr<SystemInput>(new SystemInput(std::move(state)));
            return nullptr;  // its destructor unprepares what was prepared and closes
        }
    }
    return std::unique_ptr<SystemInput>(new SystemInput(std::move(state)));
}

SystemInput::~SystemInput() {
    State& state = *state_;
    midiInReset(state.handle);
    const bool allBack = waitUntil([&] { return state.held.load() == 0; });
    if (allBack) {
        for (MIDIHDR& header : state.headers) {
            if ((header.dwFlags & MHDR_PREPARED) != 0)
                midiInUnprepareHeader(state.handle, &header, sizeof header);
        }
    }
    const bool closed = allBack && midiInClose(state.handle) == MMSYSERR_NOERROR &&
                        waitUntil([&] { return state.closeNoticed.load(); });
    if (!closed) {
        // The system may still write into a buffer it holds, or call back:
        // its memory stays with it rather than be freed under it.
        static_cast<void>(state_.release());
    }
}

Result SystemInput::start() {
    return midiInStart(state_->handle);
}

Result SystemInput::addBuffer(std::size_t buffer) {
    MIDIHDR& header = state_->headers[buffer];
    header.dwBytesRecorded = 0;
    state_->held.fetch_add(1);
    const Result result = midiInAddBuffer(state_->handle, &header, sizeof header);
    if (result != MMSYSERR_NOERROR)
        state_->held.fetch_sub(1);
    return result;
}

std::span<const std::uint8_t> SystemInput::bytesOf(std::size_t buffer, std::size_t bytes) const {
    const std::vector<std::uint8_t>& data = state_->bytes[buffer];
    return std::span<const std::uint8_t>(data).first(std::min(bytes, data.size()));
}

// ---- output ------------------------------------------------------------------

struct SystemOutput::State {
    NoticeFunction notice = nullptr;
    void* context = nullptr;
    HMIDIOUT handle = nullptr;
    std::vector<std::uint8_t> bytes;
    MIDIHDR header{};
    // As the input's: a message whose done callback has not ended, and
    // whether the close's has.
    std::atomic<bool> inFlight{false};
    std::atomic<bool> closeNoticed{false};
};

namespace {

void CALLBACK outputCallback(HMIDIOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    auto* state = reinterpret_cast<SystemOutput::State*>(instance);
    Notification notification;
    notification.notice = noticeOf(message);
    state->notice(state->context, notification);
    if (notification.notice == Notice::Done)
        state->inFlight.store(false);
    else if (notification.notice == Notice::Closed)
        state->closeNoticed.store(true);
}

}  // namespace

SystemOutput::SystemOutput(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<SystemOutput> SystemOutput::open(unsigned device, NoticeFunction notice,
                                                 void* context, Result& result) {
    auto state = std::make_unique<State>();
    state->notice = notice;
    state->context = context;
    result = midiOutOpen(&state->handle, device, reinterpret_cast<DWORD_PTR>(&outputCallback),
                         reinterpret_cast<DWORD_PTR>(state.get()), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR)
        return nullptr;
    return std::unique_ptr<SystemOutput>(new SystemOutput(std::move(state)));
}

SystemOutput::~SystemOutput() {
    State& state = *state_;
    midiOutReset(state.handle);
    const bool back = waitUntil([&] { return !state.inFlight.load(); });
    if (back)
        finishLong();
    const bool closed = back && midiOutClose(state.handle) == MMSYSERR_NOERROR &&
                        waitUntil([&] { return state.closeNoticed.load(); });
    if (!closed)
        static_cast<void>(state_.release());  // as the input's: the system may still read it
}

Result SystemOutput::sendLong(std::span<const std::uint8_t> message) {
    state_->bytes.assign(message.begin(), message.end());
    MIDIHDR& header = state_->header;
    header = MIDIHDR{};
    header.lpData = reinterpret_cast<LPSTR>(state_->bytes.data());
    header.dwBufferLength = static_cast<DWORD>(state_->bytes.size());
    if (const Result prepared = midiOutPrepareHeader(state_->handle, &header, sizeof header);
        prepared != MMSYSERR_NOERROR)
        return prepared;
    state_->inFlight.store(true);
    const Result sent = midiOutLongMsg(state_->handle, &header, sizeof header);
    if (sent != MMSYSERR_NOERROR) {
        state_->inFlight.store(false);
        finishLong();
    }
    return sent;
}

Result SystemOutput::finishLong() {
    MIDIHDR& header = state_->header;
    if ((header.dwFlags & MHDR_PREPARED) == 0)
        return MMSYSERR_NOERROR;
    return midiOutUnprepareHeader(state_->handle, &header, sizeof header);
}

}  // namespace kelvara::midi::winmm
