#include "ui/about_dlg.h"

#include "res/dialog_templates.h"

CAboutDlg::CAboutDlg() : CDialog(kelvara::res::aboutDialogTemplate()) {}

// Nothing to exchange: the box has no fields.
void CAboutDlg::DoDataExchange(kelvara::framework::CDataExchange*) {}
