// The only file of ours that sees the system's WinMM (system_winmm.h says
// why). It includes nothing of ours but that header.
#include "platform/midi/drivers/winmm/system_winmm.h"

// windows.h first: mmsystem.h needs its types.
#include <windows.h>
// (a group of its own, so that sorting the includes keeps it first)
#include <mmsystem.h>

#include <string>
#include <utility>
#include <vector>

namespace kelvara::midi::winmm {
namespace {

// How long a close waits for the system to give a buffer back after a
// reset, which gives back every buffer at once on every driver we know.
constexpr DWORD kBufferReturnMillis = 2000;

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

// Waits until the system has given `header` back (MHDR_INQUEUE cleared).
bool waitReturned(const MIDIHDR& header) {
    for (DWORD waited = 0; (header.dwFlags & MHDR_INQUEUE) != 0; ++waited) {
        if (waited >= kBufferReturnMillis)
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

std::vector<DeviceCaps> inputDevices() {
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
};

namespace {

void CALLBACK inputCallback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                            DWORD_PTR) {
    const auto* state = reinterpret_cast<const SystemInput::State*>(instance);
    Notification notification;
    notification.notice = noticeOf(message);
    if (notification.notice == Notice::LongData || notification.notice == Notice::LongError) {
        const auto* header = reinterpret_cast<const MIDIHDR*>(param1);
        notification.buffer = static_cast<std::size_t>(header->dwUser);
        notification.bytes = header->dwBytesRecorded;
    } else if (notification.notice == Notice::Data || notification.notice == Notice::Error) {
        notification.message = static_cast<std::uint32_t>(param1);
    }
    state->notice(state->context, notification);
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
    midiInReset(state_->handle);
    bool allBack = true;
    for (MIDIHDR& header : state_->headers) {
        if (!waitReturned(header)) {
            allBack = false;
            continue;
        }
        if ((header.dwFlags & MHDR_PREPARED) != 0)
            midiInUnprepareHeader(state_->handle, &header, sizeof header);
    }
    if (midiInClose(state_->handle) != MMSYSERR_NOERROR || !allBack) {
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
    return midiInAddBuffer(state_->handle, &header, sizeof header);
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
};

namespace {

void CALLBACK outputCallback(HMIDIOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    const auto* state = reinterpret_cast<const SystemOutput::State*>(instance);
    Notification notification;
    notification.notice = noticeOf(message);
    state->notice(state->context, notification);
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
    midiOutReset(state_->handle);
    bool back = waitReturned(state_->header);
    if (back)
        finishLong();
    if (midiOutClose(state_->handle) != MMSYSERR_NOERROR || !back)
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
    const Result sent = midiOutLongMsg(state_->handle, &header, sizeof header);
    if (sent != MMSYSERR_NOERROR)
        finishLong();
    return sent;
}

Result SystemOutput::finishLong() {
    MIDIHDR& header = state_->header;
    if ((header.dwFlags & MHDR_PREPARED) == 0)
        return MMSYSERR_NOERROR;
    return midiOutUnprepareHeader(state_->handle, &header, sizeof header);
}

}  // namespace kelvara::midi::winmm
