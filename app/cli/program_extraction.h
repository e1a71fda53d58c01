// kelvara-send --extract=DIR: each program of the files (a bank's one by
// one) written as its own program file into DIR, named and written as a
// retrieval writes it, with nothing sent and no MIDI port opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kelvara::cli {

// Every file checked as a send checks it (`asProgram` as --as gives it); a
// refused file's reason goes to `err` and none of its programs is written.
// Each file written is said on `out` as a retrieval says it. The exit
// status: 0 when every program of every file was written, 1 otherwise.
int extractPrograms(const std::vector<std::string>& files, const std::string& folder,
                    std::uint32_t asProgram, std::FILE* out, std::FILE* err);

}  // namespace kelvara::cli
