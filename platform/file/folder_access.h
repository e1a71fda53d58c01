// What the program may do in a folder, asked before a run writes into it:
// whether the name is a folder, whether new files may be made in it, and
// whether a file in it may be written. Errors are errno values
// (system_error.h gives their texts).
#pragma once

#include <string>

struct FolderLookup {
    int error = 0;          // why the name could not be looked up; 0: it exists
    bool isFolder = false;  // when it exists
};
FolderLookup lookUpFolder(const std::string& folder);

struct FolderWriting {
    int error = 0;               // why no new file may be made in it; 0: they may
    bool filesReachable = true;  // when they may not: its files may still be written
};
FolderWriting folderWriting(const std::string& folder);

// Whether the file at `path` may be opened for writing.
bool mayWriteFile(const std::string& path);
