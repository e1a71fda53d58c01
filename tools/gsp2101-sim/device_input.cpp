#include "tools/gsp2101-sim/device_input.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tools/gsp2101-sim/hex_text.h"

namespace kelvara::sim {

void DeviceInput::receive(std::span<const std::uint8_t> bytes, std::uint64_t cameUs) {
    if (log_.is_open())
        log_ << hexText(bytes) << '\n' << std::flush;
    // The device hears a message once its last byte has crossed; what it
    // answers waits for that.
    std::uint64_t heardUs = cameUs;
    if (!instant_) {
        heardUs = std::max(cameUs, inboundFreeUs_) + bytes.size() * Cable::kMicrosPerByte;
        inboundFreeUs_ = heardUs;
    }
    // Byte by byte, so that each answer is known by the request it answers:
    // the ten bytes heard last, a request's bank and number bytes at 7 and 8.
    for (const std::uint8_t byte : bytes) {
        std::shift_left(last_.begin(), last_.end(), 1);
        last_.back() = byte;
        std::vector<Reply> replies = model_.receive(std::span(&byte, 1));
        if (replies.empty())
            continue;
        std::size_t answerBytes = 0;
        for (const Reply& reply : replies) answerBytes += reply.bytes.size();
        hold_.answerQueued((((last_[7] & 1) << 7) | (last_[8] & 0x7F)) + 1, answerBytes);
        cable_.enqueue(heardUs, std::move(replies));
    }
    for (const std::string& note : model_.takeNotes()) {
        if (log_.is_open())
            log_ << note << '\n' << std::flush;
    }
}

}  // namespace kelvara::sim
