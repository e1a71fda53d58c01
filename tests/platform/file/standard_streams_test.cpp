// The standard descriptors a program was started without, in a forked copy
// of the test (the test's own descriptors stay as they are).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/standard_streams.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

using kelvara::test::runForked;
using kelvara::test::ScratchDirectory;

// What each of descriptors 0 to 2 is, and how it is open, as one line.
std::string describeStandardDescriptors() {
    std::string said;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        std::error_code error;
        const auto target =
            std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
        const int flags = ::fcntl(descriptor, F_GETFL);
        said += std::to_string(descriptor) + "=" + (error ? "closed" : target.string()) +
                (flags < 0                         ? ""
                 : (flags & O_ACCMODE) == O_RDONLY ? " r"
                                                   : " w") +
                ";";
    }
    return said;
}

// Which of 0 to 2 are closed before the call (the others lead to `file`),
// and what they are after it; then a file opened after it must not take
// a standard number.
struct Case {
    std::vector<int> closed;
    std::string expected;
};

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullAndOpenOnesLeftAlone) {
    ScratchDirectory dir;
    const std::string file = dir.file("stream");
    ScratchDirectory::write(file, "");
    const std::vector<Case> cases{
        {{1, 2}, "0=" + file + " w;1=/dev/null w;2=/dev/null w;"},
        {{0}, "0=/dev/null r;1=" + file + " w;2=" + file + " w;"},
        {{0, 1, 2}, "0=/dev/null r;1=/dev/null w;2=/dev/null w;"},
        {{2}, "0=" + file + " w;1=" + file + " w;2=/dev/null w;"},
        {{}, "0=" + file + " w;1=" + file + " w;2=" + file + " w;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto result = runForked([&]() -> std::string {
            const int opened = ::open(file.c_str(), O_WRONLY);
            for (int descriptor = 0; descriptor <= 2; ++descriptor) ::dup2(opened, descriptor);
            ::close(opened);
            for (int descriptor : c.closed) ::close(descriptor);
            openClosedStandardStreams();
            const int next = ::open(file.c_str(), O_RDONLY);
            return describeStandardDescriptors() +
                   (next > 2 ? "" : " a file took " + std::to_string(next));
        });
        EXPECT_EQ(result.said, c.expected);
    }
}

}  // namespace
