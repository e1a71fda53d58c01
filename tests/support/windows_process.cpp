/*
 * Runs a program and collects its output and exit status. The arguments are quoted into one
 * command line, the variables are set in the test's own process for the child to inherit, and two
 * pipes carry standard output and standard error. Two threads empty the pipes while the caller
 * waits up to the limit, after which the child is terminated. If the pipes or the process cannot
 * be created, the result is a default one.
 */
#include "tests/support/windows_process.h"

#include <windows.h>

#include <optional>
#include <thread>

#include "platform/file/wide_text.h"

namespace kelvara::test {
namespace {

// An argument as CommandLineToArgvW reads it back: quoted, with the
// backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A quote needs a backslash of its own besides the doubled ones: one backslash before a
        // quote becomes three. Before other characters the count stays as it is.
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

// Owns one handle and closes it once. put() is for calls that fill in a handle, and only while the
// object is empty: an earlier handle would be overwritten without being closed.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    void reset() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
        handle_ = nullptr;
    }
    HANDLE get() const { return handle_; }
    HANDLE* put() { return &handle_; }

  private:
    HANDLE handle_ = nullptr;
};

std::string readAll(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    // Once the last write end is closed and the pipe is empty, ReadFile fails, which ends the
    // loop.
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

// A final newline adds no empty entry, while empty lines in between are kept: "a\r\n\r\nb\n" gives
// "a", "" and "b".
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back(line);
        start = end + 1;
    }
    return result;
}

// Sets the variables for the child and puts the test's own back after.
class EnvironmentFor {
  public:
    explicit EnvironmentFor(const std::vector<std::pair<std::string, std::string>>& variables) {
        for (const auto& [name, value] : variables) {
            const std::wstring wide = wideFromUtf8(name);
            wchar_t earlier[32768];
            const DWORD length = ::GetEnvironmentVariableW(wide.c_str(), earlier, 32768);
            saved_.emplace_back(wide,
                                length > 0 ? std::optional<std::wstring>(earlier) : std::nullopt);
            ::SetEnvironmentVariableW(wide.c_str(), wideFromUtf8(value).c_str());
        }
    }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;
    ~EnvironmentFor() {
        for (const auto& [name, value] : saved_)
            ::SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    }

  private:
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

}  // namespace

WindowsRunResult runWindowsProgram(
    const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& environment,
    std::chrono::seconds limit) {
    std::wstring commandLine;
    for (const std::string& argument : args)
        commandLine += (commandLine.empty() ? L"" : L" ") + quoted(wideFromUtf8(argument));

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle outRead, outWrite, errRead, errWrite;
    if (!::CreatePipe(outRead.put(), outWrite.put(), &inherited, 0) ||
        !::CreatePipe(errRead.put(), errWrite.put(), &inherited, 0))
        return {};
    // The test's ends stay with the test.
    ::SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead.get(), HANDLE_FLAG_INHERIT, 0);
    // Standard input is at its end from the start, so the child does not wait for typing.
    Handle nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.get();
    startup.hStdOutput = outWrite.get();
    startup.hStdError = errWrite.get();
    PROCESS_INFORMATION process{};
    {
        // Needed only until CreateProcessW returns, as the child then has its own copy; other
        // threads of the test see the changed variables meanwhile.
        const EnvironmentFor variables(environment);
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                              nullptr, &startup, &process))
            return {};
    }
    const Handle processHandle(process.hProcess);
    const Handle threadHandle(process.hThread);
    // Only the child holds the write ends now: the reads end when it does.
    outWrite.reset();
    errWrite.reset();

    std::string out;
    std::string err;
    // Both pipes are read during the wait: a child that fills a pipe's buffer blocks until someone
    // reads it, and would not end.
    std::thread outReader([&] { out = readAll(outRead.get()); });
    std::thread errReader([&] { err = readAll(errRead.get()); });
    WindowsRunResult result;
    const DWORD waited = ::WaitForSingleObject(
        processHandle.get(),
        static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()));
    DWORD status = 0;
    // Only a process that ended within the limit sets exitStatus; otherwise it keeps its initial
    // value.
    if (waited == WAIT_OBJECT_0 && ::GetExitCodeProcess(processHandle.get(), &status)) {
        result.exitStatus = static_cast<int>(status);
    } else {
        ::TerminateProcess(processHandle.get(), 255);
    }
    outReader.join();
    errReader.join();
    // A console program's text streams end their lines with "\r\n".
    result.out = lines(out);
    // Each line ends in a plain newline here, even a last one the program left open.
    for (const std::string& line : lines(err)) result.err += line + "\n";
    return result;
}

}  // namespace kelvara::test
