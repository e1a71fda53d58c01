// The file class and its error on the real file system.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/file/ansi_code_page.h"
#include "platform/file/cfile.h"
#include "platform/file/file_exception.h"
#include "tests/support/scratch_directory.h"

namespace {

using kelvara::test::ScratchDirectory;

// Holds no share flag, and the sharing test below relies on that to see a second opener refused.
constexpr unsigned kCreateReadWrite = CFile::modeCreate | CFile::modeReadWrite;

TEST(FileClass, CreatesTruncatesAndOpensAgainAfterClose) {
    ScratchDirectory dir;
    const std::string name = dir.file("f.bin");
    ScratchDirectory::write(name, "much longer earlier content");
    CFile file;
    ASSERT_EQ(kCreateReadWrite, 0x1002u);

    // The second content is shorter than the first, so an open that did not truncate would leave
    // "2ndst" in the file.
    for (const std::string content : {"first", "2nd"}) {
        ASSERT_TRUE(file.Open(name, kCreateReadWrite));
        EXPECT_EQ(file.GetFilePath(), name);
        file.Write(content.data(), static_cast<unsigned>(content.size()));
        file.Write(nullptr, 0);  // nothing to write is no failure
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(ScratchDirectory::read(name), content);
    }
    file.Close();  // closing a closed file does nothing
    EXPECT_THROW(file.Write("x", 1), CFileException);
}

TEST(FileClass, AFailedOpenReportsCauseAndFullPathAndCreatesNothing) {
    ScratchDirectory dir;
    const auto previous = std::filesystem::current_path();
    // The current directory belongs to the whole process, so it is changed only around the open
    // and put back before the checks.
    std::filesystem::current_path(dir.path());
    CFile file;
    CFileException error;
    // The backslash counts as a folder separator, and the error carries the full path. The folder
    // does not exist, so the open fails with ENOENT despite modeCreate.
    const bool opened = file.Open("missing\\f.bin", kCreateReadWrite, &error);
    std::filesystem::current_path(previous);

    EXPECT_FALSE(opened);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, ENOENT);
    EXPECT_EQ(error.m_strFileName, dir.file("missing/f.bin"));
    EXPECT_TRUE(dir.entries().empty());
}

TEST(FileClass, NoShareModeKeepsOtherOpenersOutAndTheContentWhole) {
    ScratchDirectory dir;
    const std::string name = dir.file("held.bin");
    CFile first;
    ASSERT_TRUE(first.Open(name, kCreateReadWrite));
    first.Write("kept", 4);

    CFile second;
    CFileException error;
    // Two CFile objects exclude each other even within one process. This open carries modeCreate,
    // so the refusal has to come before any truncation.
    EXPECT_FALSE(second.Open(name, kCreateReadWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    // Asking for shareDenyNone gets past the hold the first object still has.
    EXPECT_TRUE(second.Open(name, CFile::modeRead | CFile::shareDenyNone));
    second.Close();
    first.Close();
    EXPECT_EQ(ScratchDirectory::read(name), "kept");  // the refused open truncated nothing
}

TEST(FileException, ReportsTheFrameworkTextForEachCause) {
    // A text's position is its cause's number, 0 to 14, so the order here has to follow the
    // numbering of the CFileException causes.
    const char* const texts[] = {
        "No error occurred.",
        "An unknown error occurred while accessing /d/f.",
        "/d/f was not found.",
        "/d/f contains an invalid path.",
        "/d/f could not be opened because there are too many open files.",
        "Access to /d/f was denied.",
        "An invalid file handle was associated with /d/f.",
        "/d/f could not be removed because it is the current directory.",
        "/d/f could not be created because the directory is full.",
        "Seek failed on /d/f",
        "A hardware I/O error was reported while accessing /d/f.",
        "A sharing violation occurred while accessing /d/f.",
        "A locking violation occurred while accessing /d/f.",
        "Disk full while accessing /d/f.",
        "An attempt was made to access /d/f past its end.",
    };
    for (int cause = 0; cause < 15; ++cause) {
        EXPECT_EQ(CFileException(cause, -1, "/d/f").reportText(), texts[cause]);
    }
    EXPECT_EQ(CFileException(CFileException::diskFull).reportText(),
              "Disk full while accessing an unnamed file.");
}

TEST(FileException, CutsTheNameAfter127Characters) {
    const std::string ascii = "/" + std::string(200, 'a');
    // The leading slash counts, so the 127 characters are the slash and 126 letters.
    EXPECT_EQ(CFileException(CFileException::accessDenied, -1, ascii).reportText(),
              "Access to " + ascii.substr(0, 127) + " was denied.");
    // Characters, not bytes: a name of two-byte characters is never split.
    std::string accented = "/";
    for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
    // The slash takes 1 byte and the 126 accented characters 2 each, 253 bytes in all; a cut at
    // 127 bytes would keep just 63 of them.
    EXPECT_EQ(CFileException(CFileException::accessDenied, -1, accented).reportText(),
              "Access to " + accented.substr(0, 1 + 126 * 2) + " was denied.");
}

TEST(FileException, MapsThePlatformErrors) {
    // Several errors share one cause. EFBIG counts as a full disk, so a write past the process's
    // file size limit is reported like one. EWOULDBLOCK, the answer when a non-blocking lock is
    // held elsewhere, becomes a sharing violation. EINVAL ends as generic.
    const std::pair<int, int> cases[] = {
        {ENOSPC, CFileException::diskFull},
        {EDQUOT, CFileException::diskFull},
        {EFBIG, CFileException::diskFull},
        {EACCES, CFileException::accessDenied},
        {EPERM, CFileException::accessDenied},
        {EROFS, CFileException::accessDenied},
        {ENOENT, CFileException::fileNotFound},
        {ENAMETOOLONG, CFileException::badPath},
        {EMFILE, CFileException::tooManyOpenFiles},
        {ENFILE, CFileException::tooManyOpenFiles},
        {EIO, CFileException::hardIO},
        {EWOULDBLOCK, CFileException::sharingViolation},
        {EINVAL, CFileException::generic},
    };
    for (const auto& [osError, cause] : cases) {
        EXPECT_EQ(CFileException::OsErrorToException(osError), cause) << osError;
    }
}

TEST(AnsiCodePage, ConvertsWindows1252ToUtf8) {
    EXPECT_EQ(ansiToUtf8("Plain ASCII 0-9"), "Plain ASCII 0-9");
    EXPECT_EQ(ansiToUtf8("\xE9"), "\xC3\xA9");  // é
    // Between 0x80 and 0x9F the code page departs from Latin-1, so a byte's value is not its code
    // point: 0x80 is U+20AC, three bytes in UTF-8, not U+0080.
    EXPECT_EQ(ansiToUtf8("\x80\x8A\x99\x9F"), "\xE2\x82\xAC\xC5\xA0\xE2\x84\xA2\xC5\xB8");
    // Bytes without a character keep their value as the code point, so 0x81 becomes U+0081,
    // written C2 81, and nothing is dropped or replaced.
    EXPECT_EQ(ansiToUtf8("\x81\x9D"), "\xC2\x81\xC2\x9D");  // undefined bytes
    EXPECT_EQ(ansiToUtf8("\xA0\xFF"), "\xC2\xA0\xC3\xBF");
}

}  // namespace
