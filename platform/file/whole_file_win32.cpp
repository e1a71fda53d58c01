// A file read whole on Win32: the name's UTF-16 form opened for reading,
// shared with everyone (a backup may be read while another program has it
// open), and only a disk file is read.
#include <windows.h>

#include <array>
#include <cerrno>

#include "platform/file/whole_file.h"
#include "platform/file/wide_text.h"
#include "platform/file/win32_error.h"

namespace {

class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

WholeFile failed(WholeFile::Problem problem, int error = 0) {
    WholeFile file;
    file.problem = problem;
    file.error = error;
    return file;
}

}  // namespace

WholeFile readWholeFile(const std::string& path, std::size_t limit) {
    using Problem = WholeFile::Problem;
    const std::wstring wide = wideFromUtf8(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return failed(Problem::System, static_cast<int>(lastErrno()));
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return failed(Problem::Folder);
    }
    // A device name (NUL, COM1) is opened as a file but is none: its type
    // says so before anything is read from it.
    const Handle handle(::CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) {
        return failed(Problem::System, static_cast<int>(lastErrno()));
    }
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
        return failed(Problem::NotRegular);
    }
    WholeFile file;
    std::array<std::uint8_t, 16384> chunk{};
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got,
                        nullptr)) {
            return failed(Problem::System, static_cast<int>(lastErrno()));
        }
        if (got == 0) {
            return file;
        }
        if (file.bytes.size() + got > limit) {
            return failed(Problem::TooLarge);
        }
        file.bytes.insert(file.bytes.end(), chunk.begin(), chunk.begin() + got);
    }
}
