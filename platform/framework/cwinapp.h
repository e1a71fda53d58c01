// The application object: start-up through AfxWinMain, the application
// title, the main window, and the Help command.
#pragma once

#include <QIcon>

#include <functional>
#include <string>

class QUrl;

namespace kelvara::framework {

class CWnd;

class CWinApp {
  public:
    // A null name: the title is the executable's file name without
    // directory and extension.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual bool InitApplication();
    // The result is not looked at: the program has no message loop outside
    // its dialogs, so start-up goes straight on to ExitInstance.
    virtual bool InitInstance();
    virtual int ExitInstance();

    // ID_HELP: help for the active dialog (F1).
    virtual void OnHelp();
    // Opens the help page at the section for a help context; when nothing
    // can be launched, "Failed to launch help.".
    void WinHelp(unsigned context);

    std::string m_pszAppName;  // the application title
    CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();

// Runs the application object's start-up and exit on the QApplication that
// the caller constructed; returns the process's exit status (always 0).
int AfxWinMain();

// An icon resource by id: ":/icons/<id>.png", with ":/icons/<id>-16.png" as
// its small image when there is one.
QIcon loadIcon(unsigned id);

// Opens a URL in the desktop's browser (a page) or file manager (a folder);
// true when something was launched. Tests replace it; an empty launcher
// restores the desktop's.
using HelpLauncher = std::function<bool(const QUrl&)>;
HelpLauncher setHelpLauncher(HelpLauncher launcher);
bool AfxOpenUrl(const QUrl& url);

}  // namespace kelvara::framework
