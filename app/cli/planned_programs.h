// The programs of the files kelvara-send --list and --extract are given,
// each file planned as a send plans it: a file that cannot be sent is said
// on standard error and leaves the others to go on; the other makers'
// messages a bank holds are counted there too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "restore/send_plan.h"

namespace kelvara::cli {

// Calls `each` for every program of every file that plans, in the files'
// order; `each` gives 0, or 1 when that program failed. Gives 1 when a file
// or a program failed, else 0.
int forEachPlannedProgram(const std::vector<std::string>& files, std::uint32_t asProgram,
                          std::FILE* err,
                          const std::function<int(const restore::PlannedFile&)>& each);

}  // namespace kelvara::cli
