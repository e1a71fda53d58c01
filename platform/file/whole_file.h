// A file's whole content, read before anything of it is used, without ever
// waiting on or acting on something that is not a plain file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WholeFile {
    enum class Problem {
        None,        // `bytes` holds the file
        System,      // it could not be found, opened or read: `error` (errno)
        Folder,      // it is a directory
        NotRegular,  // a FIFO, a device, a socket
        TooLarge,    // it holds more than the limit
    };
    Problem problem = Problem::None;
    int error = 0;
    std::vector<std::uint8_t> bytes;
};

// The bytes of the file at `path` (a name of this platform's, used as
// given, symbolic links followed), when it is a regular file of at most
// `limit` bytes.
WholeFile readWholeFile(const std::string& path, std::size_t limit);
