/*
 * Turns the user's text for the pool size into a number of cells or a refusal worded for the user,
 * and sets a chosen size on an open client. The first step works on text alone; the second needs a
 * sequencer handle and leaves the range to its caller. Both tell of failure in a sentence, not a
 * code.
 */
#include "platform/midi/drivers/alsa/input_pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/midi/drivers/alsa/port_names.h"

namespace kelvara::midi::alsa {

namespace {

constexpr const char* kVariable = "KELVARA_ALSA_INPUT_POOL";

// The value as the user typed it, with what a terminal would not show
// plainly written as \xNN.
std::string shown(std::string_view value) {
    std::string text;
    for (const char c : value) {
        // Unsigned, so that 0xE9 is written as \xE9; a negative char would widen to eight hex
        // digits and be cut by the buffer.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5C, so that a typed \x41 cannot be mistaken for an
        // escaped byte.
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

InputPoolChoice refused(std::string_view value, const char* why) {
    return {0, std::string(kVariable) + " is '" + shown(value) + "': " + why + " (1 to " +
                   std::to_string(kMostInputPool) + ")"};
}

}  // namespace

InputPoolChoice inputPoolFrom(const char* value) {
    if (value == nullptr || *value == '\0')
        return {};
    const std::string_view text(value);
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return refused(text, "not a number of events");
    // Digits alone: past the leading zeros, more than four of them is above
    // the most whatever they say, and needs no conversion that could wrap.
    const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    // For "000" no other digit is found, the start is clamped to the text's end, and nothing
    // remains.
    if (digits.empty())
        return refused(text, "the pool must hold at least 1 event");
    if (digits.size() > 4)
        return {kMostInputPool, {}};
    // At most four digits are left, so the conversion stays within 9999: "0256" gives 256 and
    // "3000" gives 2000. The string copy supplies the terminator that atoi needs.
    return {std::min(std::atoi(std::string(digits).c_str()), kMostInputPool), {}};
}

std::optional<std::string> applyInputPool(snd_seq_t* seq, int cells) {
    const std::string asked =
        "an input pool of " + std::to_string(cells) + " events for client " + kAlsaClientName;
    if (const int err = snd_seq_set_client_pool_input(seq, static_cast<std::size_t>(cells));
        err < 0)
        return "cannot set " + asked + " (" + snd_strerror(err) + ")";
    snd_seq_client_pool_t* pool = nullptr;
    if (const int err = snd_seq_client_pool_malloc(&pool); err < 0)
        return "cannot read back " + asked + " (" + snd_strerror(err) + ")";
    // Frees the pool info on each return below, the failing ones included.
    const std::unique_ptr<snd_seq_client_pool_t, decltype(&snd_seq_client_pool_free)> owned(
        pool, &snd_seq_client_pool_free);
    if (const int err = snd_seq_get_client_pool(seq, pool); err < 0)
        return "cannot read back " + asked + " (" + snd_strerror(err) + ")";
    const std::size_t held = snd_seq_client_pool_get_input_pool(pool);
    if (held != static_cast<std::size_t>(cells))
        return "asked for " + asked + ", the kernel holds " + std::to_string(held);
    return std::nullopt;
}

}  // namespace kelvara::midi::alsa
