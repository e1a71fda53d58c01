// Replacing a file so that a failure never costs the user the file it
// replaces: the new content is written beside it and takes its name only once
// it is complete and on the disk.
#pragma once

#include <functional>
#include <string>

#include "platform/file/cfile.h"

namespace kelvara::platform {

// Puts new content in place of the file `fileName`, which is created when
// missing. `write` writes the content to the file object it is given; `file`
// is opened on a temporary file beside the target and left closed.
//
// Nothing is under the final name before the content is complete: a new
// file appears whole, an existing one is replaced whole, keeping its
// permission bits (and its owner and group, where the process may set
// them). Where the temporary file cannot be made or cannot take the name (a
// folder we may not write to; a sticky folder such as /tmp, and a file of
// another user's) but the target itself may be written, the target is
// truncated and written in place instead, as a plain write does. Signals
// that would end the process wait until the file is in place (HeldSignals).
//
// False when the target cannot be opened as a file is opened for writing
// (read and write access, nobody else sharing it) nor created: nothing is
// created, an existing file is left as it was, and `openError`, when given,
// says why (the cause, the system's error, the target's full path). A
// CFileException from `write`, or from the flush, close or rename, is thrown
// on naming the target (a failed close names no file); the target then holds
// what it held before, and nothing is left behind (written in place, it
// holds what was written before the failure, as after a plain write).
//
// The folder is synced after the rename, so that the new name survives a
// crash of the machine too, unless `folderSync` leaves that to the caller
// (syncFolder), who may sync once for many files. On Windows the name is
// taken with ReplaceFileW (over an existing file, whose attributes and
// security the new one keeps) or MoveFileExW written through; a folder has
// no sync of its own there, and syncFolder does nothing.
enum class FolderSync { AfterRename, ByCaller };
bool safeReplace(CFile& file, const std::string& fileName, const std::function<void(CFile&)>& write,
                 CFileException* openError = nullptr,
                 FolderSync folderSync = FolderSync::AfterRename);

// Makes the renames in the folder durable (its fsync). A failure loses
// nothing that was not lost before, and is not reported.
void syncFolder(const std::string& directory);

// Removes the temporary file of a replacement in progress, if there is one,
// and lets no other begin. Async-signal-safe: for a signal handler that ends
// the process at once. A replacement on another thread must be on a thread
// that blocks the handler's signal (blockCatchableSignalsInThisThread): the
// handler may wait for it to finish creating its temporary file. On
// Windows it waits instead for the replacement in hand to be complete,
// which leaves nothing beside the file either.
void abandonReplacement() noexcept;

}  // namespace kelvara::platform
