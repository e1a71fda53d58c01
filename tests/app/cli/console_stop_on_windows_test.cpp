// Ctrl+C on a Windows console (under Wine, which has a console only on a
// terminal: CTest runs this test under script(1)): kelvara-retrieve.exe
// stops after the program in hand, with status 130, every file it saved
// whole and nothing left beside them.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "device/dump_message.h"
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

TEST(ConsoleStop, CtrlCStopsAfterTheProgramInHand) {
    ScratchDirectory folder;
    const std::string dest = utf8FromPath(folder.path()) + "\\";
    // At the cable's pace: 20 programs take seconds, the stop comes first.
    std::wstring command = wideFromUtf8(std::string("\"") + KELVARA_RETRIEVE_PROGRAM +
                                        "\" -e 20 -d \"" + dest + "\\\"");
    ::SetEnvironmentVariableW(L"KELVARA_SIM", L"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process))
        << ::GetLastError();
    ::CloseHandle(process.hThread);
    // The console's Ctrl+C reaches every process on it; this one lets it pass.
    ::SetConsoleCtrlHandler(nullptr, TRUE);

    // Ready: the first file is in place (a name appears only on a whole file).
    bool only = true;
    while (programFilesIn(folder.path(), only) == 0 &&
           ::WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
    }
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << ::GetLastError();
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);

    EXPECT_EQ(status, 130u);
    const int saved = programFilesIn(folder.path(), only);
    EXPECT_GE(saved, 1);
    EXPECT_LT(saved, 20);
    EXPECT_TRUE(only) << "a temporary file was left";
    for (int number = 1; number <= saved; ++number) {
        const std::string file =
            retrieval::programFileName(dest, device::dumpProgramName(sim::programDump(number - 1)),
                                       static_cast<std::uint16_t>(number));
        EXPECT_EQ(readFile(pathFromUtf8(file)), sentFor(number)) << file;
    }
}

}  // namespace
}  // namespace kelvara::test
