// The dialog program. The command line is not looked at.
#include "platform/framework/cwinapp.h"
#include "res/app_id.h"
#include "res/version.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(KELVARA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(KELVARA_APP_ID));
    return kelvara::framework::AfxWinMain();
}
