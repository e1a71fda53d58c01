#include "app/retrieval_app.h"

#include "res/application_name.h"
#include "ui/retrieval_dlg.h"
#include "ui/settings.h"

// The one application object; AfxGetApp() returns it everywhere.
CRetrievalApp theApp;

// The framework's prompts and boxes are captioned with the name users know
// the program by, not the executable's file name.
CRetrievalApp::CRetrievalApp() : CWinApp(kelvara::res::kApplicationName) {}

CRetrievalApp::~CRetrievalApp() = default;

bool CRetrievalApp::InitInstance() {
    // The ports chosen in an earlier start count from the first open on.
    kelvara::ui::Settings().usePortSelection();
    CRetrievalDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // DoModal has destroyed the window: the application has no main window.
    m_pMainWnd = nullptr;
    return false;
}
