// The About box: the program's icon, name and version, and what it does.
#pragma once

#include "platform/framework/cdialog.h"
#include "platform/framework/data_exchange.h"

class CAboutDlg : public kelvara::framework::CDialog {
  public:
    CAboutDlg();

  protected:
    void DoDataExchange(kelvara::framework::CDataExchange* pDX) override;
};
