// kelvara-send --list: what a send of these files would put on the device,
// one line a program (its file, or its place in a bank, its slot, its name,
// whether a user-algorithm packet goes with it, its bytes), with nothing
// sent and no MIDI port opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "restore/send_plan.h"

namespace kelvara::cli {

// One program's line: `label` is the file, or "bank.syx (program 2 of 3)".
// "bank.syx (program 2 of 3): slot 12 "Grand Hall", with a user-algorithm
// packet, 1534 bytes".
std::string programLine(const restore::PlannedFile& program);

// Every file checked as a send checks it (`asProgram` as --as gives it);
// each program's line on `out`, each refused file's reason and each bank's
// skipped messages on `err`. The exit status: 0 when every file could be
// sent, 1 when one could not.
int listPrograms(const std::vector<std::string>& files, std::uint32_t asProgram, std::FILE* out,
                 std::FILE* err);

}  // namespace kelvara::cli
