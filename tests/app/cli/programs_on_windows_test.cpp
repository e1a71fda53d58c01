// kelvara-retrieve.exe and kelvara-send.exe as Windows runs them (under Wine
// in the Windows tree), on the in-process device (KELVARA_MIDI=sim, set by
// CTest): the files of a run are the device's bytes, as the Linux build
// saves them; names and folders in UTF-8 through the wide command line and
// the wide file calls; a file replaced leaves nothing beside it; a send
// read back; a file that cannot be opened named with Windows' reason.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/native_path.h"
#include "platform/file/system_error.h"
#include "restore/send_texts.h"
#include "retrieval/run_texts.h"
#include "tests/support/device_files.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/windows_process.h"

namespace kelvara::test {
namespace {

namespace texts = retrieval::texts;

WindowsRunResult retrieve(std::vector<std::string> args) {
    args.insert(args.begin(), KELVARA_RETRIEVE_PROGRAM);
    return runWindowsProgram(args);
}

// The folder as a user types it on Windows: backslashes and a final one.
std::string typed(const std::filesystem::path& folder) {
    return utf8FromPath(folder.lexically_normal()) + "\\";
}

std::string savedAs(const std::string& dest, int number) {
    return programFileName(dest, number);
}

void expectTheDevicesFiles(const std::string& dest, int first, int last) {
    for (int number = first; number <= last; ++number) {
        EXPECT_EQ(readFile(pathFromUtf8(savedAs(dest, number))), sentFor(number))
            << savedAs(dest, number);
    }
}

std::size_t entriesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(ProgramsOnWindows, ARunSavesTheDevicesBytesAndReplacesThemWhole) {
    ScratchDirectory folder;
    const std::string dest = typed(folder.path());
    for (int round = 0; round < 2; ++round) {  // the second replaces every file
        const WindowsRunResult result = retrieve({"-s", "1", "-e", "20", "-d", dest});
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.out.back(), texts::saved(savedAs(dest, 20)));
        EXPECT_EQ(result.err.substr(result.err.rfind("kelvara-retrieve: saved")),
                  "kelvara-retrieve: saved 20 of 20 programs\n");
        expectTheDevicesFiles(dest, 1, 20);
        EXPECT_EQ(entriesIn(folder.path()), 20u) << "a temporary file left beside them";
    }
}

TEST(ProgramsOnWindows, AFolderNamedInUtf8IsCreatedAndTakesTheFiles) {
    ScratchDirectory folder;
    const std::string dest = typed(folder.path()) + "Sicherung \xc3\xbc\xe2\x82\xac\\neu\\";
    const WindowsRunResult result = retrieve({"-s", "5", "-e", "6", "--parents", "-d", dest});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / L"Sicherung \u00fc\u20ac" / L"neu"));
    expectTheDevicesFiles(dest, 5, 6);
}

TEST(ProgramsOnWindows, AFileOpenElsewhereIsNamedWithWindowsReason) {
    ScratchDirectory folder;
    const std::string dest = typed(folder.path());
    const std::string blocked = savedAs(dest, 1);
    const HANDLE held = ::CreateFileW(pathFromUtf8(blocked).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const WindowsRunResult result = retrieve({"-e", "2", "-d", dest});
    ::CloseHandle(held);
    EXPECT_EQ(result.exitStatus, 1);
    const std::string reason = systemErrorText(kWin32ErrorBase + ERROR_SHARING_VIOLATION);
    EXPECT_NE(result.err.find("kelvara-retrieve: Unable to open output file " + fullPath(blocked) +
                              ": " + reason + "\n"),
              std::string::npos)
        << result.err;
    expectTheDevicesFiles(dest, 2, 2);
}

TEST(ProgramsOnWindows, ASendIsReadBackAndASlotThatDiffersIsNamed) {
    ScratchDirectory folder;
    const std::string file = typed(folder.path()) + "two.gsp-2101";
    const Bytes bytes = sentFor(2);
    ScratchDirectory::write(file, std::string(bytes.begin(), bytes.end()));
    const WindowsRunResult good =
        runWindowsProgram({KELVARA_SEND_PROGRAM, "--verify", "--as", "7", file});
    EXPECT_EQ(good.exitStatus, 0) << good.err;
    EXPECT_EQ(good.out.back(), restore::texts::verified(file, 7));

    const WindowsRunResult bad = runWindowsProgram({KELVARA_SEND_PROGRAM, "--verify", "-a7", file},
                                                   {{"KELVARA_SIM", "instant,bad-store=7"}});
    EXPECT_EQ(bad.exitStatus, 1) << bad.err;
    EXPECT_NE(bad.err.find("not as sent on the device: " + file), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace kelvara::test
