/*
 * Ties the process to one registered application object and runs its start-up, help and icon
 * loading. The constructor registers the object, AfxWinMain drives it through AfxGetApp, and F1
 * goes from OnHelp to WinHelp, which looks for the page and passes its URL to AfxOpenUrl. The
 * registered object and the replaceable launcher are shared by the whole process.
 */
#include "platform/framework/cwinapp.h"

#include "platform/framework/cdialog.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/core/application_title.h"
#include "platform/framework/core/framework_strings.h"
#include "platform/framework/core/help_location.h"
#include "platform/framework/message_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <filesystem>

namespace kelvara::framework {
namespace {

CWinApp* g_app = nullptr;

// A function-local static is built on first use, so the launcher can be set whatever the order of
// static initialisation.
HelpLauncher& helpLauncher() {
    static HelpLauncher launcher;
    return launcher;
}

}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : applicationTitle()) {
    g_app = this;
}

CWinApp::~CWinApp() {
    // A later object may have taken over the registration; destroying an older one must not clear
    // it.
    if (g_app == this)
        g_app = nullptr;
}

bool CWinApp::InitApplication() {
    return true;
}

bool CWinApp::InitInstance() {
    return true;
}

int CWinApp::ExitInstance() {
    return 0;
}

void CWinApp::OnHelp() {
    CDialog* active = CDialog::activeModalDialog();
    // Context 0 lies in neither help range, so without an active dialog the page opens at its top.
    WinHelp(active ? active->helpContext() : 0);
}

void CWinApp::WinHelp(unsigned context) {
    const std::vector<std::string> candidates = helpFileCandidates(executablePath());
    for (const std::string& candidate : candidates) {
        std::error_code error;
        // The error_code overload makes an unreadable path count as absent instead of throwing.
        if (!std::filesystem::is_regular_file(candidate, error))
            continue;
        QUrl url = QUrl::fromLocalFile(QString::fromStdString(candidate));
        if (const std::string anchor = helpAnchor(context); !anchor.empty())
            url.setFragment(QString::fromStdString(anchor));
        if (AfxOpenUrl(url))
            return;
        // No browser: the page can still be read, once the user knows where.
        AfxMessageBox(kFailedToLaunchHelp, MB_ICONEXCLAMATION, 0, helpPageIsAt(candidate));
        return;
    }
    // Where an installed program has it.
    AfxMessageBox(kFailedToLaunchHelp, MB_ICONEXCLAMATION, 0, helpPageMissing(candidates.back()));
}

CWinApp* AfxGetApp() {
    return g_app;
}

int AfxWinMain() {
    // The dialogs end the program, not the closing of its last window.
    QApplication::setQuitOnLastWindowClosed(false);
    CWinApp* app = AfxGetApp();
    if (!app)
        return 0;
    // A false result skips InitInstance only; ExitInstance still runs.
    if (app->InitApplication())
        static_cast<void>(app->InitInstance());
    app->ExitInstance();
    return 0;
}

QIcon loadIcon(unsigned id) {
    QIcon icon;
    const QString icons = QStringLiteral(":/icons/");
    if (const QString file = icons + QStringLiteral("%1.png").arg(id); QFile::exists(file))
        icon.addFile(file);
    // The same image at other sizes, where it has them: "129-48.png".
    for (const QString& file :
         QDir(icons).entryList({QStringLiteral("%1-*.png").arg(id)}, QDir::Files))
        icon.addFile(icons + file);
    return icon;
}

bool AfxOpenUrl(const QUrl& url) {
    const HelpLauncher& launch = helpLauncher();
    return launch ? launch(url) : QDesktopServices::openUrl(url);
}

HelpLauncher setHelpLauncher(HelpLauncher launcher) {
    // Hands back the previous launcher, so the caller can restore it later.
    return std::exchange(helpLauncher(), std::move(launcher));
}

}  // namespace kelvara::framework
