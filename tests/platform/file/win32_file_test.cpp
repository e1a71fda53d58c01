// The file layer on Win32, on real files (under Wine in the Windows tree):
// UTF-8 names reach the system as the same UTF-16 names, a replacement is
// whole or not at all and leaves nothing beside the file, Windows' share
// modes refuse a file another holds, and Windows' errors read as the Linux
// build says them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/file/cfile.h"
#include "platform/file/native_path.h"
#include "platform/file/safe_replace.h"
#include "platform/file/system_error.h"
#include "platform/file/whole_file.h"
#include "platform/file/win32_error.h"
#include "tests/support/scratch_directory.h"

namespace {

using kelvara::platform::safeReplace;
using kelvara::test::ScratchDirectory;

// Passes the bytes without a terminating null. The size is narrowed to unsigned, which holds the
// few bytes these tests write.
void writeText(CFile& file, const std::string& text) {
    file.Write(text.data(), static_cast<unsigned>(text.size()));
}

// The result's problem is not looked at here: callers expect a non-empty text and compare the
// bytes alone.
std::string readText(const std::filesystem::path& path) {
    // 1 << 20 is 1048576 bytes, far above anything written here.
    const WholeFile whole = readWholeFile(utf8FromPath(path), 1 << 20);
    return std::string(whole.bytes.begin(), whole.bytes.end());
}

// Counts the direct entries of the folder. The iterator skips "." and "..", so an empty folder
// gives 0 and a lone target 1; a temporary file left beside it would make 2.
std::size_t entriesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// Several Windows codes fold into one errno value, as both "not found" codes do into ENOENT, so
// the text is looked up from the errno and not from the Windows code.
TEST(Win32Errors, ReadAsTheLinuxBuildSaysThem) {
    const struct {
        unsigned long win32;
        int errnoValue;
        const char* text;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT, "No such file or directory"},
        {ERROR_PATH_NOT_FOUND, ENOENT, "No such file or directory"},
        {ERROR_ACCESS_DENIED, EACCES, "Permission denied"},
        {ERROR_WRITE_PROTECT, EACCES, "Permission denied"},
        {ERROR_DISK_FULL, ENOSPC, "No space left on device"},
        {ERROR_HANDLE_DISK_FULL, ENOSPC, "No space left on device"},
        {ERROR_TOO_MANY_OPEN_FILES, EMFILE, "Too many open files"},
        {ERROR_FILE_EXISTS, EEXIST, "File exists"},
    };
    for (const auto& c : cases) {
        // The code is streamed so that a failure names its row, since the rows share these two
        // lines.
        EXPECT_EQ(errnoFromWin32(c.win32), c.errnoValue) << c.win32;
        EXPECT_EQ(systemErrorText(errnoFromWin32(c.win32)), c.text) << c.win32;
    }
    // One POSIX has no name for keeps Windows' own text and its cause.
    const long sharing = errnoFromWin32(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(causeOfOsError(sharing), CFileException::sharingViolation);
    EXPECT_FALSE(systemErrorText(sharing).empty());
    // C libraries commonly say "Unknown error" for a number they have no text for, so finding the
    // word would mean the code was looked up as a plain errno.
    EXPECT_EQ(systemErrorText(sharing).find("Unknown"), std::string::npos);
    // A code that did become an errno, here ENOSPC, must still lead to its cause.
    EXPECT_EQ(causeOfOsError(errnoFromWin32(ERROR_DISK_FULL)), CFileException::diskFull);
}

TEST(Win32Files, ANameWithACharacterWindowsRefusesSaysSo) {
    ScratchDirectory folder;
    // The question mark is what Windows refuses; parentheses are allowed in a name.
    const std::string name = utf8FromPath(folder.path()) + "\\What?(3).gsp-2101";
    CFile file;
    CFileException error;
    EXPECT_FALSE(safeReplace(
        file, name, [](CFile& f) { writeText(f, "x"); }, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
    // A Windows code without an errno is given as kWin32ErrorBase plus the code, here
    // ERROR_INVALID_NAME.
    EXPECT_EQ(systemErrorText(error.m_lOsError),
              systemErrorText(kWin32ErrorBase + ERROR_INVALID_NAME))
        << "Windows' own text, not another error's";
    EXPECT_EQ(entriesIn(folder.path()), 0u);
}

TEST(Win32Files, AUtf8NameIsTheSameNameToTheSystem) {
    ScratchDirectory folder;
    // The literal is split because a hex escape takes every hex digit that follows: unsplit,
    // "\x89c" would read the c of "cho" as part of the escape.
    const std::string name =
        "\xc3\x89"
        "cho \xe2\x82\xac \xe6\x97\xa5(1).gsp-2101";  // Écho € 日
    const std::string path = utf8FromPath(folder.path()) + "\\" + name;
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    writeText(file, "dump");
    file.Close();
    // Asks with a wide literal, past the UTF-8 conversion, so a wrong conversion that undoes
    // itself on the way back would still show.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / L"\u00c9cho \u20ac \u65e5(1).gsp-2101"));
    EXPECT_EQ(readText(pathFromUtf8(path)), "dump");
    EXPECT_EQ(fullPath(path), path) << "full paths keep the name";
    // Slashes become backslashes and "b/.." cancels out.
    EXPECT_EQ(fullPath("C:/a/b/../c"), "C:\\a\\c");
}

TEST(Win32Files, AReplacementIsWholeOrNotAtAllAndLeavesNothingBeside) {
    ScratchDirectory folder;
    const std::string target = utf8FromPath(folder.path() / "program(1).gsp-2101");
    CFile file;
    // The first call finds no target and creates it, the second replaces it, both through the same
    // CFile object.
    ASSERT_TRUE(safeReplace(file, target, [](CFile& f) { writeText(f, "first"); }));
    ASSERT_TRUE(safeReplace(file, target, [](CFile& f) { writeText(f, "second, longer"); }));
    EXPECT_EQ(readText(pathFromUtf8(target)), "second, longer");
    EXPECT_EQ(entriesIn(folder.path()), 1u);

    // A write that fails half way leaves the earlier file as it was.
    EXPECT_THROW(safeReplace(file, target,
                             [](CFile& f) {
                                 // Bytes are written before the throw, so there is partial output
                                 // to discard.
                                 writeText(f, "half");
                                 // The full disk is only simulated; the exception must come out of
                                 // safeReplace to the caller.
                                 throw CFileException(CFileException::diskFull, ENOSPC,
                                                      f.GetFilePath());
                             }),
                 CFileException);
    EXPECT_EQ(readText(pathFromUtf8(target)), "second, longer");
    EXPECT_EQ(entriesIn(folder.path()), 1u) << "the temporary file is gone";
}

TEST(Win32Files, AFileAnotherHoldsIsRefusedAndLeftAsItWas) {
    ScratchDirectory folder;
    const std::string target = utf8FromPath(folder.path() / "held(2).gsp-2101");
    CFile file;
    ASSERT_TRUE(safeReplace(file, target, [](CFile& f) { writeText(f, "kept"); }));
    // Sharing for reading alone, without FILE_SHARE_WRITE or FILE_SHARE_DELETE, keeps others from
    // writing, renaming over or deleting the file while this handle is open.
    const HANDLE held = ::CreateFileW(pathFromUtf8(target).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CFileException error;
    EXPECT_FALSE(safeReplace(
        file, target, [](CFile& f) { writeText(f, "lost"); }, &error));
    ::CloseHandle(held);
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    // The report names the target the caller asked for, not a temporary file.
    EXPECT_EQ(error.reportText(), "A sharing violation occurred while accessing " + target + ".");
    EXPECT_EQ(readText(pathFromUtf8(target)), "kept");
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(Win32Files, OnlyAFileOnDiskIsReadWhole) {
    ScratchDirectory folder;
    EXPECT_EQ(readWholeFile(utf8FromPath(folder.path()), 100).problem, WholeFile::Problem::Folder);
    // NUL is the null device: it can be opened, but is no file on disk.
    EXPECT_EQ(readWholeFile("NUL", 100).problem, WholeFile::Problem::NotRegular);
    const WholeFile missing = readWholeFile(utf8FromPath(folder.path() / "none"), 100);
    EXPECT_EQ(missing.problem, WholeFile::Problem::System);
    EXPECT_EQ(missing.error, ENOENT);

    CFile file;
    const std::string folderName = utf8FromPath(folder.path());
    CFileException error;
    EXPECT_FALSE(file.Open(folderName, CFile::modeReadWrite, &error));
    // Windows itself answers ERROR_ACCESS_DENIED when a folder is opened as a file, which the
    // table above would make EACCES, so EISDIR shows that folders are told apart.
    EXPECT_EQ(error.m_lOsError, EISDIR) << "a folder's name is refused as POSIX refuses it";
}

}  // namespace
