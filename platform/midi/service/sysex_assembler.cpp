#include "platform/midi/service/sysex_assembler.h"

#include <algorithm>
#include <cstring>

namespace kelvara::midi {
namespace {

constexpr std::uint8_t kFirstStatus = 0x80;
constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;
constexpr std::uint8_t kFirstRealTime = 0xF8;

}  // namespace

SysExAssembler::SysExAssembler(std::size_t backlogLimit) : limit_(backlogLimit) {}

void SysExAssembler::feed(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) {
        take(byte);
    }
    pump();
}

void SysExAssembler::dataLost() {
    if (!inSysEx_ || dropping_) {
        return;  // between messages, or in one that is thrown away anyway
    }
    backlog_.back().damaged = true;
    // With the message in progress first in the backlog, what it already
    // put into a buffer is in the front one.
    if (backlog_.size() == 1 && !buffers_.empty() && buffers_.front().header->dwBytesRecorded > 0) {
        buffers_.front().damaged = true;
    }
}

void SysExAssembler::take(std::uint8_t byte) {
    if (byte >= kFirstRealTime) {
        return;  // real-time bytes may come anywhere and belong to no message
    }
    if (byte == kSysExStart) {
        if (inSysEx_) {
            cutMessage();
        }
        startMessage();
    } else if (!inSysEx_) {
        return;
    } else if (byte >= kFirstStatus && byte != kSysExEnd) {
        cutMessage();
        return;
    }
    if (dropping_) {
        if (byte == kSysExEnd) {
            endMessage();
        }
        return;
    }
    if (backlogBytes_ >= limit_) {
        pump();  // a long chunk may have filled the backlog while buffers wait
    }
    if (backlogBytes_ >= limit_) {
        dropCurrentMessage();
        if (byte == kSysExEnd) {
            endMessage();
        }
        return;
    }
    backlog_.back().bytes.push_back(byte);
    ++backlogBytes_;
    if (byte == kSysExEnd) {
        endMessage();
    }
}

void SysExAssembler::startMessage() {
    backlog_.emplace_back();
    inSysEx_ = true;
    dropping_ = false;
}

void SysExAssembler::endMessage() {
    if (!dropping_) {
        backlog_.back().complete = true;
    }
    inSysEx_ = false;
    dropping_ = false;
}

void SysExAssembler::cutMessage() {
    dataLost();  // a message being thrown away is counted already
    endMessage();
}

void SysExAssembler::dropCurrentMessage() {
    Pending& current = backlog_.back();
    backlogBytes_ -= current.bytes.size() - current.delivered;
    if (backlog_.size() == 1 && !buffers_.empty() && buffers_.front().header->dwBytesRecorded > 0) {
        // Only a message larger than the whole backlog gets here with its
        // start already in a buffer: that part goes back as it is.
        handBackFront();
    }
    backlog_.pop_back();
    dropping_ = true;
    ++dropped_;
}

void SysExAssembler::pump() {
    while (!buffers_.empty() && !backlog_.empty()) {
        Pending& message = backlog_.front();
        Lent& lent = buffers_.front();
        LPMIDIHDR buffer = lent.header;
        const std::size_t room = buffer->dwBufferLength - buffer->dwBytesRecorded;
        const std::size_t count = std::min(message.bytes.size() - message.delivered, room);
        if (count > 0) {
            std::memcpy(buffer->lpData + buffer->dwBytesRecorded,
                        message.bytes.data() + message.delivered, count);
            lent.damaged = lent.damaged || message.damaged;
        }
        buffer->dwBytesRecorded += static_cast<DWORD>(count);
        message.delivered += count;
        backlogBytes_ -= count;

        const bool allDelivered = message.delivered == message.bytes.size();
        const bool messageDone = allDelivered && message.complete;
        // A message whose last piece filled a buffer exactly can end later
        // (an F0 or a stop) with nothing left: the empty buffer after it
        // holds none of it and stays lent.
        if (buffer->dwBytesRecorded == buffer->dwBufferLength ||
            (messageDone && buffer->dwBytesRecorded > 0)) {
            handBackFront();
        }
        if (messageDone) {
            backlog_.pop_front();
        } else if (allDelivered) {
            // The message is still arriving; what it holds is in a buffer.
            message.bytes.clear();
            message.delivered = 0;
            break;
        }
    }
}

void SysExAssembler::handBackFront() {
    const Lent lent = buffers_.front();
    buffers_.pop_front();
    lent.header->dwFlags = (lent.header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    filled_.push_back({lent.header, lent.damaged});
}

void SysExAssembler::addBuffer(LPMIDIHDR header) {
    header->dwBytesRecorded = 0;
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
    buffers_.push_back({header, false});
    pump();
}

std::vector<SysExAssembler::HandedBack> SysExAssembler::takeFilled() {
    std::vector<HandedBack> out;
    out.swap(filled_);
    return out;
}

void SysExAssembler::interrupt() {
    if (inSysEx_) {
        endMessage();
    }
    pump();
    if (!buffers_.empty() && buffers_.front().header->dwBytesRecorded > 0) {
        handBackFront();
    }
}

std::vector<SysExAssembler::HandedBack> SysExAssembler::reset() {
    while (!buffers_.empty()) {
        handBackFront();
    }
    backlog_.clear();
    backlogBytes_ = 0;
    inSysEx_ = false;
    dropping_ = false;
    return takeFilled();
}

}  // namespace kelvara::midi
