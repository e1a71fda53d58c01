// The dialog program. The command line is not looked at.
#include "app/display_check.h"
#include "platform/file/standard_streams.h"
#include "platform/framework/cwinapp.h"
#include "res/app_id.h"
#include "res/version.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char* argv[]) {
    openClosedStandardStreams();
    using namespace kelvara::app;
    if (const auto missing = missingDisplayMessage(std::getenv)) {
        std::fprintf(stderr, "kelvara: %s\n", missing->c_str());
        return kNoDisplayExitStatus;
    }
    auto guard = std::make_unique<DisplayOpenGuard>();
    QApplication application(argc, argv);
    guard.reset();

    QApplication::setApplicationVersion(QStringLiteral(KELVARA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(KELVARA_APP_ID));
    return kelvara::framework::AfxWinMain();
}
