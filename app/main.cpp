// The dialog program. The command line is not looked at.
#include "app/display_check.h"
#include "platform/framework/cwinapp.h"
#include "res/app_id.h"
#include "res/version.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char* argv[]) {
    using namespace kelvara::app;
    if (const auto missing = missingDisplayMessage(std::getenv)) {
        std::fprintf(stderr, "kelvara: %s\n", missing->c_str());
        return kNoDisplayExitStatus;
    }
    auto guard = std::make_unique<DisplayOpenGuard>();
    QApplication application(argc, argv);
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
