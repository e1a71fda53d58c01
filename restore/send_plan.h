// The files of a send, read and checked before anything goes out: each one
// either planned (its messages, renumbered when asked, and the program it
// will replace) or refused with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "restore/program_file_messages.h"

namespace kelvara::device {
class DeviceModel;
}

namespace kelvara::restore {

struct PlannedFile {
    std::string path;             // as given; a bank's program: its place in the bank
    std::string file;             // the file it is read from, as given
    std::vector<Bytes> messages;  // the dump first; sent exactly as they stand
    std::uint16_t program = 0;    // the slot on the device it replaces
    std::string programName;      // from the dump, as UTF-8
};

// One file of the request: planned, or refused with a text naming it. A
// program file plans one program; a bank (program_bank.h) one for each of
// its programs, in its order.
struct FilePlan {
    std::string path;
    bool planned = false;
    std::vector<PlannedFile> programs;  // when planned
    bool bank = false;                  // read as a bank
    std::size_t otherMakers = 0;        // a bank's messages left out
    std::string reason;                 // when refused
};

// Reads the file whole and checks it as a program file of `device`, or as a
// bank when it holds several dumps. `asProgram` 0 keeps each dump's own
// number; one of the device's programs rewrites the dump to address that
// program, as the retrieval's save-as number does (a bank's programs go to
// that slot and the ones after it).
FilePlan planFile(const device::DeviceModel& device, const std::string& path,
                  std::uint32_t asProgram);

// The confirmation text for these files ("This replaces 3 programs on the
// device: 12 Grand Hall, ...").
std::string confirmationText(const std::vector<PlannedFile>& files);

}  // namespace kelvara::restore
