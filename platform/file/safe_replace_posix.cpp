// The new content goes to a temporary file beside the target, is flushed to
// the disk and closed, and only then renamed over the target. A write that
// fails (a full disk) leaves the earlier file of that name as it was and no
// partial file that could pass for a good one.
#include "platform/file/safe_replace.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "platform/file/file_exception.h"
#include "platform/file/held_signals.h"
#include "platform/file/native_path.h"

namespace kelvara::platform {

namespace {

constexpr unsigned kOpenMode = CFile::modeReadWrite | CFile::shareExclusive;
constexpr int kTemporaryNameAttempts = 16;

// The temporary file of the replacement in progress, for a signal handler
// that must remove it before it ends the process (abandonReplacement).
char abandonableName[PATH_MAX];
std::atomic<bool> abandonable{false};
// A handler on another thread that removes the file must not come between
// the creation of the file and the moment its name is known: while one
// thread creates it, abandonReplacement waits for that one system call, and
// once it has begun no file is created any more.
std::atomic<bool> creating{false};
std::atomic<pthread_t> creator{};
std::atomic<bool> abandoning{false};

// One source of temporary names for each thread that writes (the run's
// writer has its own), seeded once from the system's random device rather
// than opening that device for every file.
std::uint64_t randomTag() {
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) | device();
    }()};
    return generator();
}

// The target, when it exists, opened as the file is opened for writing
// (read and write access, nobody else sharing it), never created nor
// truncated here. Holding it open proves that it may be written and keeps
// other lockers out until the new content is in place.
class Target {
  public:
    enum class State { Missing, Open, Refused };

    State open(const std::string& fileName, CFileException& error) {
        if (file_.Open(fileName, kOpenMode, &error)) {
            ::fstat(file_.GetHandle(), &attributes_);
            return State::Open;
        }
        return error.m_lOsError == ENOENT ? State::Missing : State::Refused;
    }

    bool isOpen() const { return file_.IsOpen(); }
    CFile& file() { return file_; }
    const struct stat& attributes() const { return attributes_; }

  private:
    CFile file_;
    struct stat attributes_ {};
};

// A new temporary file beside the target, removed again unless it took the
// target's name.
class Temporary {
  public:
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() { remove(); }

    // The name is made known to abandonReplacement before the file is
    // created: a signal handler that ends the process right after the
    // creation, before this function returns, still removes it. (A name
    // that is taken already is another replacement's temporary file.)
    bool open(CFile& file, const std::string& directory, CFileException& error) {
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            const std::string name = temporaryName(directory);
            const CreationInProgress creation;
            if (name.size() < sizeof abandonableName) {
                std::memcpy(abandonableName, name.c_str(), name.size() + 1);
                abandonable = true;
            }
            if (file.Open(name, kOpenMode | CFile::modeCreateNew, &error)) {
                name_ = name;
                return true;
            }
            abandonable = false;
            if (error.m_lOsError != EEXIST) {
                return false;
            }
        }
        return false;
    }

    const std::string& name() const { return name_; }
    void tookTheName() {
        abandonable = false;
        name_.clear();
    }
    void remove() {
        abandonable = false;
        if (!name_.empty()) {
            ::unlink(name_.c_str());
            name_.clear();
        }
    }

  private:
    // Marks the creation for abandonReplacement; once that has begun on
    // another thread, no file is created: the process is ending.
    struct CreationInProgress {
        CreationInProgress() {
            creator = pthread_self();
            creating = true;
            while (abandoning) {
                creating = false;
                ::pause();
            }
        }
        ~CreationInProgress() { creating = false; }
        CreationInProgress(const CreationInProgress&) = delete;
        CreationInProgress& operator=(const CreationInProgress&) = delete;
    };

    static std::string temporaryName(const std::string& directory) {
        const std::uint64_t tag = randomTag();
        char name[32];
        std::snprintf(name, sizeof name, ".kelvara-%016llx.tmp",
                      static_cast<unsigned long long>(tag));
        return directory + "/" + name;
    }

    std::string name_;
};

// The replaced file's owner and group where the process may set them, and
// its permission bits (after the owner: a change of owner clears some).
void keepAttributes(int fd, const struct stat& replaced) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly =
            ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
    }
    ::fchmod(fd, replaced.st_mode & 0777);
}

}  // namespace

void syncFolder(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

namespace {

// The user knows the file by the target's name, not the temporary one; a
// failed close names no file, as the framework reports it.
[[noreturn]] void rethrowNamed(CFileException& error, const std::string& target) {
    if (!error.m_strFileName.empty()) {
        error.m_strFileName = target;
    }
    throw;
}

// The content written to the temporary file, which then takes the target's
// name. False when the temporary file could not be made or could not take
// the name; `error` then says why.
bool replaceByRename(CFile& file, const std::string& fileName, Target& target,
                     const std::function<void(CFile&)>& write, FolderSync folderSync,
                     CFileException& error) {
    const std::string directory = directoryOf(fileName);
    Temporary temporary;
    if (!temporary.open(file, directory, error)) {
        error.m_strFileName = fullPath(fileName);  // what cannot be made is the target
        return false;
    }
    try {
        write(file);
        if (target.isOpen()) {
            keepAttributes(file.GetHandle(), target.attributes());
        }
        file.Flush();
        file.Close();
    } catch (CFileException& failure) {
        file.Abort();
        rethrowNamed(failure, fullPath(fileName));
    }
    if (std::rename(temporary.name().c_str(), nativePath(fileName).c_str()) != 0) {
        const int osError = errno;
        error = CFileException(CFileException::OsErrorToException(osError), osError,
                               fullPath(fileName));
        return false;
    }
    temporary.tookTheName();
    if (folderSync == FolderSync::AfterRename) {
        syncFolder(directory);
    }
    return true;
}

// The target truncated and written, as a plain write of the file does.
void replaceInPlace(Target& target, const std::function<void(CFile&)>& write) {
    CFile& file = target.file();
    try {
        file.SetLength(0);
        write(file);
        file.Flush();
        file.Close();
    } catch (CFileException& failure) {
        const std::string name = file.GetFilePath();
        file.Abort();
        rethrowNamed(failure, name);
    }
}

}  // namespace

bool safeReplace(CFile& file, const std::string& fileName, const std::function<void(CFile&)>& write,
                 CFileException* openError, FolderSync folderSync) {
    const auto refuse = [&](const CFileException& error) {
        if (openError != nullptr) {
            *openError = error;
        }
        return false;
    };
    Target target;
    CFileException targetError;
    if (target.open(fileName, targetError) == Target::State::Refused) {
        return refuse(targetError);
    }
    // From here until the file is in place and nothing of ours is left
    // beside it, a signal that would end the process waits.
    const HeldSignals held;
    CFileException routeError;
    if (replaceByRename(file, fileName, target, write, folderSync, routeError)) {
        return true;
    }
    if (!target.isOpen()) {
        return refuse(routeError);  // a new file, which cannot be made here
    }
    replaceInPlace(target, write);
    return true;
}

void abandonReplacement() noexcept {
    abandoning = true;
    // A creation on another thread is one system call; one on this thread
    // (the handler interrupted it) cannot finish before the handler does,
    // and its file is not there yet or its name is known already.
    if (!pthread_equal(creator.load(), pthread_self())) {
        while (creating) {
        }
    }
    if (abandonable) {
        ::unlink(abandonableName);
    }
}

}  // namespace kelvara::platform
