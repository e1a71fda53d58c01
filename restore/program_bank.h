// A bank: several programs' messages back to back in one file, as other
// tools write them and users share them. Each program is a dump and, when
// the dump calls for one, its user-algorithm packet right after it; other
// makers' messages between programs are left out and counted. A bank with
// any broken program is refused whole, with the message where it shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "restore/program_file_messages.h"

namespace kelvara::device {
class DeviceModel;
}

namespace kelvara::restore {

struct BankProgram {
    std::vector<Bytes> messages;  // the dump, then its packet when it has one
    std::size_t message = 0;      // the dump's place among the file's messages, from 1
};

struct SplitBank {
    std::vector<BankProgram> programs;  // in the file's order, when `problem` is empty
    std::size_t otherMakers = 0;        // messages left out
    std::string problem;                // names the message where it shows
};

// True when the messages hold more than one of the device's dumps: a file
// read as a bank rather than as one program's file.
bool holdsSeveralDumps(const device::DeviceModel& device, const std::vector<Bytes>& messages);

// True when one of the messages is another maker's.
bool holdsOtherMakers(const device::DeviceModel& device, const std::vector<Bytes>& messages);

// The programs of the bank `file` (its name as texts show it). Every dump
// must name one of the device's programs, and no program may come twice,
// unless `asProgram` (not 0) gives the first slot: then the bank's k
// programs go to slots asProgram to asProgram+k-1, which must all be the
// device's.
SplitBank splitBank(const device::DeviceModel& device, std::vector<Bytes> messages,
                    const std::string& file, std::uint32_t asProgram);

}  // namespace kelvara::restore
