// The safe replace on Win32: the new content goes to a temporary file beside
// the target, is flushed (FlushFileBuffers) and closed, and only then takes
// the target's name: ReplaceFileW over an existing file, which keeps the
// file's attributes and security, MoveFileExW with MOVEFILE_WRITE_THROUGH
// for a new one. Windows has no fsync of a folder: a rename written through
// is as durable as it gets.
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "platform/file/file_exception.h"
#include "platform/file/held_signals.h"
#include "platform/file/native_path.h"
#include "platform/file/replacement_hold.h"
#include "platform/file/safe_replace.h"
#include "platform/file/wide_text.h"
#include "platform/file/win32_error.h"

namespace kelvara::platform {

namespace {

constexpr unsigned kOpenMode = CFile::modeReadWrite | CFile::shareExclusive;
constexpr int kTemporaryNameAttempts = 16;

std::uint64_t randomTag() {
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) | device();
    }()};
    return generator();
}

enum class TargetState { Missing, Writable, Refused };

// Whether the target exists and may be written: opened as the file is
// opened for writing (read and write access, nobody else sharing it) and
// closed again, as the replace opens it itself.
TargetState probeTarget(const std::string& fileName, CFileException& error) {
    CFile target;
    if (target.Open(fileName, kOpenMode, &error)) {
        target.Abort();
        return TargetState::Writable;
    }
    return error.m_lOsError == ENOENT ? TargetState::Missing : TargetState::Refused;
}

// A new temporary file beside the target, removed again unless it took the
// target's name.
class Temporary {
  public:
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (!name_.empty()) {
            ::DeleteFileW(wideFromUtf8(name_).c_str());
        }
    }

    bool open(CFile& file, const std::string& directory, CFileException& error) {
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            char name[32];
            std::snprintf(name, sizeof name, ".kelvara-%016llx.tmp",
                          static_cast<unsigned long long>(randomTag()));
            const std::string path = nativePath(directory + "\\" + name);
            if (file.Open(path, kOpenMode | CFile::modeCreateNew, &error)) {
                name_ = path;
                return true;
            }
            if (error.m_lOsError != EEXIST) {
                return false;
            }
        }
        return false;
    }

    const std::string& name() const { return name_; }
    void tookTheName() { name_.clear(); }

  private:
    std::string name_;
};

[[noreturn]] void rethrowNamed(CFileException& error, const std::string& target) {
    if (!error.m_strFileName.empty()) {
        error.m_strFileName = target;
    }
    throw;
}

// The complete temporary file under the target's name. A target that came
// into being meanwhile is replaced as one that was there.
bool takeTheName(const std::string& temporary, const std::string& target, bool targetExists) {
    const std::wstring from = wideFromUtf8(temporary);
    const std::wstring to = wideFromUtf8(nativePath(target));
    if (!targetExists) {
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    return ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                          nullptr, nullptr) != 0;
}

bool replaceByRename(CFile& file, const std::string& fileName, bool targetExists,
                     const std::function<void(CFile&)>& write, CFileException& error) {
    Temporary temporary;
    if (!temporary.open(file, directoryOf(fileName), error)) {
        error.m_strFileName = fullPath(fileName);  // what cannot be made is the target
        return false;
    }
    try {
        write(file);
        file.Flush();
        file.Close();
    } catch (CFileException& failure) {
        file.Abort();
        rethrowNamed(failure, fullPath(fileName));
    }
    if (!takeTheName(temporary.name(), fileName, targetExists)) {
        const long osError = lastErrno();
        error = CFileException(causeOfOsError(osError), osError, fullPath(fileName));
        return false;
    }
    temporary.tookTheName();
    return true;
}

// The target truncated and written, as a plain write of the file does.
void replaceInPlace(const std::string& fileName, const std::function<void(CFile&)>& write,
                    CFileException* openError, bool& opened) {
    CFile file;
    opened = file.Open(fileName, kOpenMode, openError);
    if (!opened) {
        return;
    }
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

void syncFolder(const std::string&) {}

bool safeReplace(CFile& file, const std::string& fileName, const std::function<void(CFile&)>& write,
                 CFileException* openError, FolderSync) {
    const auto refuse = [&](const CFileException& error) {
        if (openError != nullptr) {
            *openError = error;
        }
        return false;
    };
    CFileException targetError;
    const TargetState target = probeTarget(fileName, targetError);
    if (target == TargetState::Refused) {
        return refuse(targetError);
    }
    // From here until the file is in place and nothing of ours is left
    // beside it, the console's stop waits (abandonReplacement).
    const HeldSignals held;
    CFileException routeError;
    if (replaceByRename(file, fileName, target == TargetState::Writable, write, routeError)) {
        return true;
    }
    if (target == TargetState::Missing) {
        return refuse(routeError);  // a new file, which cannot be made here
    }
    bool opened = false;
    replaceInPlace(fileName, write, openError, opened);
    return opened;
}

void abandonReplacement() noexcept {
    takeReplacementHoldForGood();
}

}  // namespace kelvara::platform
