/*
 * Turns a name's bytes into text for a message, using one character test in two passes. The first
 * pass looks for a byte that starts no printable character and, finding none, returns the name
 * unchanged, even with spaces or quotes in it. Otherwise the second pass rebuilds the name as
 * adjoining shell pieces, switching between quoted, escaped and bare text as the bytes require.
 */
#include "platform/file/shown_name.h"

#include <cstddef>
#include <cstdint>

namespace {

// The length of the printable UTF-8 character that starts `text`, or 0 when
// its first byte starts none: a control character (C0, DEL, C1), a stray or
// cut-off continuation byte, an overlong form, a surrogate, a code past
// U+10FFFF.
std::size_t printableCharacter(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // Byte 0 is read unchecked, so `text` must not be empty; both loops in shownName call this
    // only while bytes remain.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    }
    std::size_t length = 0;
    char32_t code = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above only codes past U+10FFFF,
    // so they are not accepted as leads.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length: the smallest code that needs that many bytes. 0xE0 0x80 0x80 decodes to
    // 0, below 0x800, and is refused.
    const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
        (code >= 0x80 && code <= 0x9F)) {
        return 0;
    }
    return length;
}

void appendEscape(std::string& out, std::uint8_t byte) {
    switch (byte) {
        case '\a':
            out += "\\a";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\v':
            out += "\\v";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            break;
    }
    // The top two bits, then three and three, as octal digits: 0xE9 gives \351.
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string shownName(std::string_view name) {
    bool plain = true;
    for (std::size_t at = 0; at < name.size() && plain;) {
        const std::size_t length = printableCharacter(name.substr(at));
        plain = length != 0;
        at += length;
    }
    if (plain) {
        return std::string(name);
    }

    enum class Open { None, Quote, Escapes } open = Open::None;
    // Both kinds of piece end with the same quote, so a switch closes the old one first; staying
    // in the same kind adds nothing and keeps a run together.
    const auto openAs = [&](Open wanted, std::string& out) {
        if (open == wanted) {
            return;
        }
        if (open != Open::None) {
            out += '\'';
        }
        if (wanted == Open::Quote) {
            out += '\'';
        } else if (wanted == Open::Escapes) {
            out += "$'";
        }
        open = wanted;
    };
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = printableCharacter(name.substr(at));
        if (length == 0) {
            openAs(Open::Escapes, out);
            appendEscape(out, static_cast<std::uint8_t>(name[at]));
            // Only one byte is consumed, and the next is judged afresh: the control character 0xC2
            // 0x85 comes out as \302\205.
            ++at;
        } else if (name[at] == '\'') {
            // A quote cannot stand inside single quotes: it goes between them.
            openAs(Open::None, out);
            out += "\\'";
            ++at;
        } else {
            openAs(Open::Quote, out);
            out.append(name.substr(at, length));
            at += length;
        }
    }
    openAs(Open::None, out);
    return out;
}
