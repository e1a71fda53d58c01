#include "retrieval/backup_folder.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "device/dump_message.h"
#include "retrieval/program_file.h"

namespace kelvara::retrieval {
namespace {

namespace fs = std::filesystem;

// A dump and at most one packet, each at most 65,535 bytes.
constexpr std::uintmax_t kLongestProgramFile = 2 * 65535;

// N of "NAME(N).gsp-2101"; 0 when the name is not of that form.
std::uint16_t numberInName(const std::string& name) {
    const std::string extension = std::string(")") + kProgramFileExtension;
    if (!name.ends_with(extension)) {
        return 0;
    }
    const std::size_t close = name.size() - extension.size();
    const std::size_t open = name.rfind('(', close);
    if (open == std::string::npos || open + 1 == close) {
        return 0;
    }
    std::uint16_t number = 0;
    const char* first = name.data() + open + 1;
    const char* last = name.data() + close;
    const auto [end, error] = std::from_chars(first, last, number);
    return error == std::errc{} && end == last && *first != '0' ? number : 0;
}

bool startsAsDumpOf(const std::vector<unsigned char>& bytes, std::uint16_t number) {
    // The maker's id and the dump marker, as a received dump is judged
    // (bytes 4 and 5, a unit's device and model number, are not compared).
    using namespace device;
    if (bytes.size() <= kAlgorithmByteOffset ||
        !std::equal(kDeviceMessageStart.begin(), kDeviceMessageStart.end(), bytes.begin()) ||
        bytes[kDumpMarkerOffset] != kDumpMarker) {
        return false;
    }
    return dumpProgramNumber(bytes) == number;
}

}  // namespace

BackupFolder BackupFolder::read(const std::string& folder, std::string& problem) {
    BackupFolder backup;
    backup.folder_ = folder;
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) {
        problem = "does not exist";
        return backup;
    }
    if (!fs::is_directory(status)) {
        problem = "is not a folder";
        return backup;
    }
    fs::directory_iterator entries(folder, error);
    if (error) {
        problem = "cannot be read: " + error.message();
        return backup;
    }
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        const std::uint16_t number = numberInName(name);
        std::error_code entryError;
        if (number == 0 || !entry.is_regular_file(entryError) ||
            entry.file_size(entryError) > kLongestProgramFile || entryError) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        if (!in.bad() && startsAsDumpOf(bytes, number)) {
            backup.files_[number].push_back(
                {(fs::path(folder) / name).string(), name, std::move(bytes)});
        }
    }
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
    return named != files.end() ? &*named : &files.front();
}

}  // namespace kelvara::retrieval
