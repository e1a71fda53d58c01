/*
 * Loads a folder of saved program files into memory and finds the one to compare a given program
 * with. read checks the folder, then walks its entries once; readBackupFile loads each entry whose
 * name carries a program number and checks it against the device model. A file that fails a check
 * is kept with a reason in place of its bytes. fileFor then answers from memory, without going
 * back to the disk.
 */
#include "retrieval/backup_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "device/device_model.h"
#include "platform/file/native_path.h"
#include "platform/file/system_error.h"
#include "platform/file/whole_file.h"
#include "retrieval/run_texts.h"

namespace kelvara::retrieval {
namespace {

namespace fs = std::filesystem;

// A dump and at most one packet, each at most 65,535 bytes.
constexpr std::size_t kLongestProgramFile = 2 * 65535;

std::string systemReason(int error) {
    return systemErrorText(error);
}

// Program `number`'s file, read; its problem says why it cannot be
// compared with, if it cannot.
BackupFile readBackupFile(const device::DeviceModel& device, const fs::path& path,
                          const std::string& name, std::uint16_t number) {
    BackupFile file{utf8FromPath(path), name, {}, {}};
    WholeFile whole = readWholeFile(file.path, kLongestProgramFile);
    switch (whole.problem) {
        case WholeFile::Problem::None:
            break;
        case WholeFile::Problem::System:
            file.problem = texts::backupUnreadable(systemReason(whole.error));
            return file;
        case WholeFile::Problem::Folder:
            file.problem = texts::kBackupIsAFolder;
            return file;
        case WholeFile::Problem::NotRegular:
            file.problem = texts::kBackupNotRegular;
            return file;
        case WholeFile::Problem::TooLarge:
            file.problem = texts::backupTooLong(kLongestProgramFile);
            return file;
    }
    // The number is taken from the bytes only once they begin as a dump, and the bytes move into
    // the result only when that number agrees as well. A file with a problem therefore has no
    // bytes: one named for program 12 whose dump gives 7 is kept with both numbers in its reason.
    if (!device.beginsAsDump(whole.bytes)) {
        file.problem = texts::kBackupNotADump;
    } else if (const std::uint16_t held = device.programNumber(whole.bytes); held != number) {
        file.problem = texts::backupOfOtherProgram(held, number);
    } else {
        file.bytes = std::move(whole.bytes);
    }
    return file;
}

}  // namespace

BackupFolder BackupFolder::read(const std::string& folder, std::string& problem,
                                const device::DeviceModel& device) {
    BackupFolder backup;
    backup.folder_ = folder;
    std::error_code error;
    const fs::path folderPath = pathFromUtf8(folder);
    const fs::file_status status = fs::status(folderPath, error);
    // Only a name that is not there is "does not exist": a loop of
    // symbolic links, a folder above that may not be searched, say why.
    if (status.type() == fs::file_type::not_found) {
        problem = "does not exist";
        return backup;
    }
    // status may set the error for a missing name too, so this test has to follow the one for
    // not_found.
    if (error) {
        problem = texts::backupUnreadable(systemReason(error.value()));
        return backup;
    }
    if (!fs::is_directory(status)) {
        problem = "is not a folder";
        return backup;
    }
    fs::directory_iterator entries(folderPath, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = utf8FromPath(entries->path().filename());
        if (const std::uint16_t number = device.fileNames().numberInName(name); number != 0) {
            backup.files_[number].push_back(readBackupFile(device, entries->path(), name, number));
        }
    }
    // A failed open or step ends the loop just as the last entry does; only the error tells them
    // apart. Files read before the failure stay in the result, so the caller has to look at
    // problem, which is written only on failure.
    if (error) {
        problem = texts::backupUnreadable(systemReason(error.value()));
        return backup;
    }
    // A directory is listed in no particular order, so sorting makes the fallback in fileFor
    // repeatable.
    for (auto& [number, files] : backup.files_) {
        std::sort(files.begin(), files.end(),
                  [](const BackupFile& a, const BackupFile& b) { return a.name < b.name; });
    }
    return backup;
}

const BackupFile* BackupFolder::fileFor(std::uint16_t program, const std::string& fileName) const {
    const auto found = files_.find(program);
    if (found == files_.end()) {
        return nullptr;
    }
    const std::vector<BackupFile>& files = found->second;
    const auto named = std::find_if(files.begin(), files.end(),
                                    [&](const BackupFile& file) { return file.name == fileName; });
    // front is there to take because read creates a program's list only when it adds a file to it.
    // The pointer leads into this object and must not outlive it.
    return named != files.end() ? &*named : &files.front();
}

}  // namespace kelvara::retrieval
