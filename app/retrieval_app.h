// The application object: it runs the main dialog and ends with it.
#pragma once

#include "platform/framework/cwinapp.h"

#include <string>
#include <vector>

class CRetrievalApp : public kelvara::framework::CWinApp {
  public:
    CRetrievalApp();
    ~CRetrievalApp() override;

    // Runs the main dialog modally as the main window; always false, so
    // start-up goes straight on to the exit path.
    bool InitInstance() override;

    // The files the command line named (kelvara FILE..., as the desktop
    // opens program files): the dialog asks to send them once it is up.
    std::vector<std::string> m_filesToSend;
};

extern CRetrievalApp theApp;
