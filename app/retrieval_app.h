// The application object: it runs the main dialog and ends with it.
#pragma once

#include "platform/framework/cwinapp.h"

class CRetrievalApp : public kelvara::framework::CWinApp {
  public:
    CRetrievalApp();
    ~CRetrievalApp() override;

    // Runs the main dialog modally as the main window; always false, so
    // start-up goes straight on to the exit path.
    bool InitInstance() override;
};

extern CRetrievalApp theApp;
