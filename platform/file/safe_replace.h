// Replacing a file so that a failure never costs the user the file it
// replaces: the new content is written beside it and takes its name only once
// it is complete and on the disk.
#pragma once

#include <functional>
#include <string>

#include "platform/file/cfile.h"

// Puts new content in place of the file `fileName`, which is created when
// missing. `write` writes the content to `file`, opened on a temporary file
// beside the target; `file` is left closed. False when the target cannot be
// opened as a file is opened for writing (read and write access, nobody else
// sharing it): nothing is created and an existing file is left as it was. A
// CFileException from `write`, or from the flush, close or rename, is thrown
// on naming the target (a failed close names no file); the target then holds
// what it held before, and nothing is left behind.
bool safeReplace(CFile& file, const std::string& fileName,
                 const std::function<void(CFile&)>& write);
