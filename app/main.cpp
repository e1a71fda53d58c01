// The dialog program. Its own options (--help, --version) are answered before
// anything is opened; Qt's standard options go on to Qt; anything else is
// refused.
#include "app/cli/diagnostic.h"
#include "app/cli/standard_output.h"
#include "app/cli/version_text.h"
#include "app/dialog_command_line.h"
#include "app/display_check.h"
#include "device/gsp2101/simulated/simulated_gsp2101.h"
#include "platform/file/standard_streams.h"
#include "platform/framework/core/application_title.h"
#include "platform/framework/cwinapp.h"
#include "res/app_id.h"
#include "res/version.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char* argv[]) {
    openClosedStandardStreams();
    kelvara::cli::catchBrokenPipes();
    // KELVARA_MIDI=sim simulates a GSP-2101.
    kelvara::sim::offerSimulatedGsp2101();
    using namespace kelvara::app;
    const DialogCommandLine line =
        readDialogCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    const std::string program = kelvara::framework::applicationTitle();
    switch (line.action) {
        case DialogCommandLine::Action::Refused:
            kelvara::cli::printUsageError(stderr, line.error);
            return kExitUsage;
        case DialogCommandLine::Action::Help:
            std::fputs(dialogUsage(program).c_str(), stdout);
            return kelvara::cli::finishStandardOutput(EXIT_SUCCESS);
        case DialogCommandLine::Action::Version:
            std::fputs(kelvara::cli::versionText(program).c_str(), stdout);
            return kelvara::cli::finishStandardOutput(EXIT_SUCCESS);
        case DialogCommandLine::Action::OpenDialog:
            break;
    }
    if (const auto missing = missingDisplayMessage(std::getenv); missing && !line.namesPlatform) {
        std::fprintf(stderr, "kelvara: %s\n", missing->c_str());
        return kNoDisplayExitStatus;
    }

    // Qt sees the program's name and its own options only; it keeps
    // references to both for as long as the application lives.
    std::vector<std::string> toolkitArguments{argv[0]};
    toolkitArguments.insert(toolkitArguments.end(), line.toolkitArguments.begin(),
                            line.toolkitArguments.end());
    std::vector<char*> toolkitArgv;
    for (std::string& argument : toolkitArguments) toolkitArgv.push_back(argument.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArguments.size());

    auto guard = std::make_unique<DisplayOpenGuard>();
    QApplication application(toolkitArgc, toolkitArgv.data());
    guard.reset();

    QApplication::setApplicationVersion(QStringLiteral(KELVARA_VERSION));
    // One name for the desktop to match the window to its entry and icon:
    // the X11 window class (Qt takes the application's name) and the Wayland
    // app id (the desktop file's name) are both the entry's id, which the
    // entry's StartupWMClass repeats. Settings and captions do not use it.
    QApplication::setApplicationName(QStringLiteral(KELVARA_APP_ID));
    QApplication::setDesktopFileName(QStringLiteral(KELVARA_APP_ID));
    return kelvara::framework::AfxWinMain();
}
