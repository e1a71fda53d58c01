// The program file: its name, built from the destination directory, the
// program's name as the device stored it and its number, and its content,
// the dump as received (renumbered when asked) followed by the
// user-algorithm packet when one came.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "device/file_name_pattern.h"
#include "platform/file/cfile.h"
#include "platform/file/safe_replace.h"

namespace kelvara::retrieval {

// The directory, then the file name `names` gives the program ("<directory>
// <name>(<number>).gsp-2101" for the GSP-2101) as UTF-8 text. The directory
// is used as typed (backslashes in it separate directories when the file is
// opened); the program's name stays one file name in it
// (device/file_name_pattern.h).
std::string programFileName(const device::FileNamePattern& names, const std::string& directory,
                            const std::string& name, std::uint16_t number);

// Writes the dump's bytes and then the packet's (none when empty) to the
// file of that name, which is created or replaced; `file` is left closed.
// The folder is synced after the rename unless `folderSync` leaves that to
// the caller (safe_replace.h).
// False when the file cannot be opened: nothing is created, an existing
// file is left as it was, and `openError`, when given, says why. A failed write, flush or close
// throws CFileException naming the file (a failed close names none); the file then holds what it
// held before, and nothing is left behind.
bool writeProgramFile(CFile& file, const std::string& fileName, std::span<const std::uint8_t> dump,
                      std::span<const std::uint8_t> packet, CFileException* openError = nullptr,
                      platform::FolderSync folderSync = platform::FolderSync::AfterRename);

}  // namespace kelvara::retrieval
