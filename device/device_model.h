// A device the runs back up and restore, as the runs see it: the request
// for one program, the rules by which a received message (or one read from
// a program file) is its program dump or the user-algorithm packet after
// it, the dump's number and name and their rewriting, the programs it
// stores, and the names of its program files. The retrieval, send and
// compare runs take one and know no device's bytes themselves.
//
// A model is a value without state: one object serves every run at once.
// Every answer of the device to a request opens with a message the run
// drops unexamined (an acknowledgement), then the dump, then the packet
// when the dump calls for one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/file_name_pattern.h"
#include "device/message_fault.h"

namespace kelvara::device {

// The programs a device stores, numbered from `first` to `last` as its
// requests and dumps number them.
struct ProgramRange {
    std::uint16_t first;
    std::uint16_t last;

    bool contains(std::uint32_t program) const { return program >= first && program <= last; }
};

class DeviceModel {
  public:
    using Bytes = std::vector<std::uint8_t>;
    using Message = std::span<const std::uint8_t>;

    virtual ~DeviceModel() = default;

    // The programs it stores.
    virtual ProgramRange programs() const = 0;

    // The request for program `program`, whole, as it goes on the wire.
    virtual Bytes dumpRequest(std::uint16_t program) const = 0;

    // None when `message` is one of its program dumps; else what keeps it
    // from being one. A message cut at the end of a buffer is never a dump.
    virtual MessageFault dumpFault(Message message) const = 0;
    // None when `message` may be the user-algorithm packet after a dump.
    virtual MessageFault packetFault(Message message) const = 0;
    // True when the dump is followed by a user-algorithm packet.
    virtual bool needsPacket(Message dump) const = 0;

    // The program number the dump gives back.
    virtual std::uint16_t programNumber(Message dump) const = 0;
    // The program of programs() the dump would be stored into when sent as
    // it stands; 0 when it names none, or names one in a way the device
    // would take for another or ignore.
    virtual std::uint16_t storedProgram(Message dump) const = 0;
    // The dump's bytes that address its program, as a text that says where
    // they stand ("bank byte 7 is 01, number byte 8 is 7F"): why a dump
    // whose storedProgram() is 0 names none.
    virtual std::string addressText(Message dump) const = 0;
    // Rewrites the dump to address program `program` (one of programs()).
    virtual void renumber(std::span<std::uint8_t> dump, std::uint32_t program) const = 0;
    // The program's name as the dump stores it (Windows-1252 bytes).
    virtual std::string programName(Message dump) const = 0;

    // What its messages begin with ("F0 00 00 10"), and what marks its dump
    // where a message that is not one shows it ("0x42"), as the reason a
    // file is refused says them.
    virtual std::string messageStartText() const = 0;
    virtual std::string dumpMarkerText() const = 0;

    // True when a file's bytes begin as one of its dumps: what makes a file
    // that is named as its program file one to compare a program with.
    virtual bool beginsAsDump(Message fileBytes) const = 0;

    // The names of its program files.
    virtual const FileNamePattern& fileNames() const = 0;

    bool isDump(Message message) const { return !dumpFault(message); }
    // A dump that gives back `program` as its number: the device's answer
    // to the request for that program and no other.
    bool isDump(Message message, std::uint16_t program) const {
        return isDump(message) && programNumber(message) == program;
    }
    bool isPacket(Message message) const { return !packetFault(message); }
};

}  // namespace kelvara::device
