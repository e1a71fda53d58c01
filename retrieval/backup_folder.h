// A folder of program files as a backup to compare the device with: the
// files in it named as the device's program files of program N
// ("NAME(N).gsp-2101" for the GSP-2101), each one program N's file, which
// holds a dump that gives back N as its number (a file saved under a
// save-as number holds that number in both places). A file so named that
// cannot be read, or does not hold program N, keeps its place with the
// reason, so that the program is said not to be compared with it rather
// than to have no file, or to be compared with another file instead. The
// folder is read once, whole, before anything is asked of the device.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/gsp2101/gsp2101_model.h"

namespace kelvara::retrieval {

struct BackupFile {
    std::string path;  // the folder as given, then the file's name
    std::string name;  // the file's name alone
    std::vector<unsigned char> bytes;
    // Why it cannot be compared with ("cannot be read: Permission denied",
    // "is a folder", ...: run_texts.h); empty when it can.
    std::string problem;
};

class BackupFolder {
  public:
    // The folder's program files; `problem` says why there are none to read
    // ("does not exist", "is not a folder", "cannot be read: ...", a loop
    // of symbolic links among them). The files are `device`'s.
    static BackupFolder read(const std::string& folder, std::string& problem,
                             const device::DeviceModel& device = device::gsp2101::model());

    const std::string& folder() const { return folder_; }

    // The file that holds `program`: the one named as the run would name it
    // now (`fileName`, the name alone), else the only one, else the one
    // whose name sorts first, whether or not it can be compared with (its
    // `problem`). Null when the folder has none.
    const BackupFile* fileFor(std::uint16_t program, const std::string& fileName) const;

  private:
    std::string folder_;
    std::map<std::uint16_t, std::vector<BackupFile>> files_;  // by program, names sorted
};

}  // namespace kelvara::retrieval
