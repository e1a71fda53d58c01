// The dialog program started where it cannot open a window: one line that
// says so and names the command line, exit status 1, never Qt's abort. Its
// own options need no window at all; Qt's go on to Qt; others are refused.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using kelvara::test::runToEnd;

// A display number no X server here answers on.
std::string unusedDisplay() {
    for (int number = 150;; ++number) {
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            return ":" + std::to_string(number);
    }
}

// The program with nothing about displays in its environment but `set`.
kelvara::test::RunResult startWith(const std::vector<std::string>& set,
                                   const std::vector<std::string>& programArgs = {}) {
    std::vector<std::string> args{
        "env", "-u",           "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
        "-u",  "KELVARA_DEBUG"};
    args.insert(args.end(), set.begin(), set.end());
    args.push_back(KELVARA_DIALOG_PROGRAM);
    args.insert(args.end(), programArgs.begin(), programArgs.end());
    return runToEnd(args, {}, std::chrono::seconds(30));
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

TEST(DialogProgram, WithoutADisplaySaysSoInOneLine) {
    const auto result = startWith({});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(linesOf(result.err),
              std::vector<std::string>{
                  "kelvara: the dialog needs a display, and none is set (DISPLAY, "
                  "WAYLAND_DISPLAY); kelvara-retrieve does the same backup without one"});
    EXPECT_TRUE(result.out.empty());
}

// Named but not there: Qt's own lines about platform plugins are held back.
TEST(DialogProgram, ADisplayThatCannotBeOpenedSaysSoInOneLine) {
    const std::string display = unusedDisplay();
    for (const std::string& setting :
         {"DISPLAY=" + display, std::string("QT_QPA_PLATFORM=no-such-platform")}) {
        const auto result = startWith({setting});
        EXPECT_EQ(result.exitStatus, 1) << setting;
        EXPECT_EQ(linesOf(result.err),
                  std::vector<std::string>{"kelvara: cannot open the display (" + setting +
                                           "); kelvara-retrieve does the same backup without one"})
            << setting;
    }
}

// Asked for, Qt's own account of the failure comes first.
TEST(DialogProgram, KelvaraDebugShowsQtsOwnWords) {
    const auto result = startWith({"DISPLAY=" + unusedDisplay(), "KELVARA_DEBUG=1"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("platform plugin"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("kelvara: cannot open the display"), std::string::npos);
}

// --help and --version print and end before any display is looked for.
TEST(DialogProgram, HelpAndVersionNeedNoDisplay) {
    for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"-Vh"},
                             std::vector<std::string>{"--he", "-style", "Fusion"}}) {
        const auto help = startWith({}, args);
        EXPECT_EQ(help.exitStatus, 0) << args.front();
        ASSERT_FALSE(help.out.empty());
        EXPECT_EQ(help.out.front(), "Usage: kelvara [OPTION]... [QT-OPTION]... [FILE]...");
        EXPECT_EQ(help.err, "");
    }
    const auto version = startWith({}, {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    ASSERT_EQ(version.out.size(), 5u);
    EXPECT_EQ(version.out[0], "kelvara 1.0.0.1");
    EXPECT_TRUE(version.out[1].starts_with("Copyright (C) ")) << version.out[1];
    EXPECT_EQ(version.err, "");
}

// A help or a version that standard output did not take is a write error,
// as on the command line.
TEST(DialogProgram, AFailedStandardOutputIsAWriteError) {
    for (const char* option : {"--help", "--version"}) {
        const auto result = runToEnd(
            {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", KELVARA_DIALOG_PROGRAM, option});
        EXPECT_EQ(result.exitStatus, 1) << option;
        EXPECT_EQ(result.err, "kelvara: write error: No space left on device\n") << option;
    }
}

// Anything but its own options and Qt's is refused as a GNU program
// refuses it, before any display is looked for.
TEST(DialogProgram, RefusesWhatItDoesNotKnow) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"-reverse", "-platform"}, "option '-platform' requires an argument"},
    };
    for (const auto& [args, why] : cases) {
        const auto result = startWith({}, args);
        EXPECT_EQ(result.exitStatus, 2) << args.front();
        EXPECT_EQ(linesOf(result.err),
                  (std::vector<std::string>{"kelvara: " + why, "Try 'kelvara --help'."}));
        EXPECT_TRUE(result.out.empty());
    }
}

// Operands are program files to send, not refused: without a display the
// program says so, as without them.
TEST(DialogProgram, TakesFilesAsOperands) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"backup.gsp-2101"}, {"--", "-style"}}) {
        const auto result = startWith({}, args);
        EXPECT_EQ(result.exitStatus, 1) << args.back();
        EXPECT_EQ(linesOf(result.err),
                  std::vector<std::string>{
                      "kelvara: the dialog needs a display, and none is set (DISPLAY, "
                      "WAYLAND_DISPLAY); kelvara-retrieve does the same backup without one"});
    }
}

// Qt's own options reach Qt: a platform named on the command line is the
// one Qt tries to open.
TEST(DialogProgram, PassesQtsOptionsOnToQt) {
    const auto result = startWith({}, {"-style", "Fusion", "-platform", "no-such-platform"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(linesOf(result.err),
              std::vector<std::string>{
                  "kelvara: cannot open the display; kelvara-retrieve does the same backup "
                  "without one"});
}

}  // namespace
