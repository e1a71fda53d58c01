// The new content goes to a temporary file beside the target, is flushed to
// the disk and closed, and only then renamed over the target. A write that
// fails (a full disk) leaves the earlier file of that name as it was and no
// partial file that could pass for a good one.
#include "platform/file/safe_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "platform/file/file_exception.h"
#include "platform/file/native_path.h"

namespace {

constexpr unsigned kOpenMode = CFile::modeReadWrite | CFile::shareExclusive;
constexpr int kTemporaryNameAttempts = 16;

// The target opened as the file is opened for writing (read and write
// access, nobody else sharing it), created when missing but never truncated.
// Holding it open proves that the name can be opened and keeps other lockers
// out until the new content is in place. A target created here is removed
// again unless the new content replaced it.
class Target {
  public:
    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        if (created_ && !kept_) {
            ::unlink(nativePath(name_).c_str());
        }
    }

    bool open(const std::string& fileName) {
        name_ = fileName;
        CFileException error;
        if (file_.Open(fileName, kOpenMode, &error)) {
            return true;
        }
        if (error.m_lOsError != ENOENT) {
            return false;
        }
        created_ = file_.Open(fileName, kOpenMode | CFile::modeCreateNew);
        return created_;
    }

    const std::string& path() const { return file_.GetFilePath(); }
    void keep() { kept_ = true; }

  private:
    CFile file_;
    std::string name_;
    bool created_ = false;
    bool kept_ = false;
};

std::string temporaryName(const std::string& directory) {
    std::random_device random;
    const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
    char name[32];
    std::snprintf(name, sizeof name, ".kelvara-%016llx.tmp", static_cast<unsigned long long>(tag));
    return directory + "/" + name;
}

// Opens a new temporary file in the directory; false when none can be made.
bool openTemporary(CFile& file, const std::string& directory, std::string& name) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        name = temporaryName(directory);
        CFileException error;
        if (file.Open(name, kOpenMode | CFile::modeCreateNew, &error)) {
            return true;
        }
        if (error.m_lOsError != EEXIST) {
            return false;
        }
    }
    return false;
}

// Makes the rename itself durable. A failure here loses nothing that was
// not lost before the write, so it is not reported.
void syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool safeReplace(CFile& file, const std::string& fileName,
                 const std::function<void(CFile&)>& write) {
    Target target;
    if (!target.open(fileName)) {
        return false;
    }
    const std::string directory = directoryOf(fileName);
    std::string temporary;
    if (!openTemporary(file, directory, temporary)) {
        return false;
    }
    try {
        write(file);
        file.Flush();
        file.Close();
        CFile::Rename(temporary, fileName);
    } catch (CFileException& error) {
        file.Abort();
        ::unlink(temporary.c_str());
        // The user knows the file by the target's name, not the temporary
        // one; a failed close names no file, as the framework reports it.
        if (!error.m_strFileName.empty()) {
            error.m_strFileName = target.path();
        }
        throw;
    }
    target.keep();
    syncDirectory(directory);
    return true;
}
