// Ctrl+C on a Windows console (under Wine, which has a console only on a
// terminal: CTest runs this test under script(1)): kelvara-retrieve.exe
// stops after the program in hand, a second one ends it at once, with
// status 130, every file it saved whole and nothing left beside them.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/file/native_path.h"
#include "platform/file/wide_text.h"
#include "retrieval/program_file.h"
#include "tests/support/device_files.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

int programFilesIn(const std::filesystem::path& folder, bool& onlyProgramFiles) {
    int count = 0;
    onlyProgramFiles = true;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".gsp-2101")
            ++count;
        else
            onlyProgramFiles = false;
    }
    return count;
}

struct Stopped {
    DWORD status = 0;
    std::string err;  // its standard error
};

// kelvara-retrieve.exe for programs 1 to 20 into `dest` at the cable's
// pace, stopped with `presses` Ctrl+C on the console once its first file
// is in place (a name appears only on a whole file). Its standard error
// goes to a file; it stays on the console, which the Ctrl+C reaches.
Stopped retrieveStoppedBy(int presses, const std::string& dest) {
    const ScratchDirectory logs;
    const std::filesystem::path log = logs.path() / "stderr.txt";
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE err = ::CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring command = wideFromUtf8(std::string("\"") + KELVARA_RETRIEVE_PROGRAM +
                                        "\" -e 20 -d \"" + dest + "\\\"");
    ::SetEnvironmentVariableW(L"KELVARA_SIM", L"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &process);
    ::CloseHandle(err);
    if (!started) {
        ADD_FAILURE() << "CreateProcessW: " << ::GetLastError();
        return {};
    }
    ::CloseHandle(process.hThread);
    // The console's Ctrl+C reaches every process on it; this one lets it pass.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    bool only = true;
    while (programFilesIn(pathFromUtf8(dest), only) == 0 &&
           ::WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
    }
    for (int press = 0; press < presses; ++press)
        EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << ::GetLastError();
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    // Not passed on to the next program started: Wine keeps a Ctrl+C
    // ignored for a program that began so, whatever it asks later.
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    return {status, ScratchDirectory::read(utf8FromPath(log))};
}

// Every file in the folder is whole, and nothing else is there.
int expectWholeFilesAlone(const std::string& dest) {
    bool only = true;
    const int saved = programFilesIn(pathFromUtf8(dest), only);
    EXPECT_TRUE(only) << "a temporary file was left";
    for (int number = 1; number <= saved; ++number) {
        const std::string file = programFileName(dest, number);
        EXPECT_EQ(readFile(pathFromUtf8(file)), sentFor(number)) << file;
    }
    return saved;
}

TEST(ConsoleStop, CtrlCStopsAfterTheProgramInHand) {
    ScratchDirectory folder;
    const std::string dest = utf8FromPath(folder.path()) + "\\";
    const Stopped stopped = retrieveStoppedBy(1, dest);
    EXPECT_EQ(stopped.status, 130u);
    const int saved = expectWholeFilesAlone(dest);
    EXPECT_NE(stopped.err.find("kelvara-retrieve: saved " + std::to_string(saved) + " of 20"),
              std::string::npos)
        << stopped.err;
    EXPECT_GE(saved, 1);
    EXPECT_LT(saved, 20);
}

// A second Ctrl+C ends the program at once, with no summary: the file in
// hand, if any, is put in place or not at all, and nothing is left beside
// the files.
TEST(ConsoleStop, ASecondCtrlCEndsAtOnceLeavingNothingHalfDone) {
    ScratchDirectory folder;
    const std::string dest = utf8FromPath(folder.path()) + "\\";
    const Stopped stopped = retrieveStoppedBy(2, dest);
    EXPECT_EQ(stopped.status, 130u);
    EXPECT_LT(expectWholeFilesAlone(dest), 20);
    EXPECT_EQ(stopped.err.find("kelvara-retrieve: saved"), std::string::npos) << stopped.err;
}

}  // namespace
}  // namespace kelvara::test
