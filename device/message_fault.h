// Why a message is not a program dump, or not the user-algorithm packet
// that follows one, and the byte that shows it: what a device model says of
// a message it judges, and what a send names when it refuses a file.
#pragma once

#include <cstddef>

namespace kelvara::device {

struct MessageFault {
    enum class Kind {
        None,
        Cut,         // no F7 as the last byte: not a whole message (offset: that byte)
        StatusByte,  // a byte above 0x7F between F0 and F7: another sender's, or the
                     // start of something else, cut into the message (offset: that byte)
        NoF0,        // byte 0 is not F0
        OtherMaker,  // a byte of the maker's id is not the device's maker's
        NotADump,    // the dump marker is not there
        TooShort,    // a dump too short for its fields (offset: its length)
        IsADump,     // a packet that is a program dump itself
    };
    Kind kind = Kind::None;
    std::size_t offset = 0;

    explicit operator bool() const { return kind != Kind::None; }
};

}  // namespace kelvara::device
