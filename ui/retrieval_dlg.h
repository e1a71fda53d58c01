// The main window: the range, save-as number and destination of a retrieval
// run in four fields, a status line, and Go, Stop, About and Exit.
#pragma once

#include "platform/framework/cdialog.h"
#include "platform/framework/data_exchange.h"
#include "retrieval/field_limits.h"
#include "retrieval/run_texts.h"

#include <QIcon>

#include <cstdint>
#include <optional>
#include <string>

class CRetrievalDlg : public kelvara::framework::CDialog {
  public:
    explicit CRetrievalDlg(kelvara::framework::CWnd* parent = nullptr);
    ~CRetrievalDlg() override;

    // Read and written by the retrieval run through its front end.
    kelvara::framework::CButton m_stopButton;
    kelvara::framework::CButton m_goButton;
    std::uint32_t m_startProgram = kelvara::retrieval::kInitialStartProgram;
    std::uint32_t m_endProgram = kelvara::retrieval::kInitialEndProgram;
    std::string m_status = kelvara::retrieval::texts::kReady;
    std::uint32_t m_saveAsProgram = kelvara::retrieval::kInitialSaveAsProgram;
    // The last run's folder; on the first start the platform's initial one
    // (res/destination_texts.h).
    std::string m_destDir;
    QIcon m_hIcon;
    // The window menu's "&Verify Each Program": every program read twice,
    // and the send's files read back. Kept between starts.
    bool m_verifyEachProgram = false;

    bool OnInitDialog() override;
    // The About entry (any value whose high twelve bits are IDM_ABOUTBOX),
    // else the window's own handling.
    void OnSysCommand(unsigned id, long lParam) override;
    void OnGo();
    void OnStop();
    void OnAbout();
    // "...": the folder chooser; the folder it gives goes into the field.
    void OnBrowseDest();
    // The window menu's "MIDI &Ports...": the ports dialog. Nothing while a
    // run is going.
    void OnPorts();
    // The window menu's "&Send Program Files to Device...": a file chooser,
    // then the send of the files chosen, shown as a run is (status line,
    // progress bar, Stop; Go greyed). Nothing while a run is going.
    void OnSendFiles();
    // The window menu's "&Verify Each Program": switched, its check mark
    // shown and the setting kept. Nothing while a run is going.
    void OnVerify();

    // Outside a run as in any dialog. During a run they act as Stop: the
    // window stays up while the program in hand is finished, and the dialog
    // ends once the run has returned (Exit only after a successful store).
    void OnOK() override;
    void OnCancel() override;

  protected:
    void DoDataExchange(kelvara::framework::CDataExchange* pDX) override;
    bool OnCommand(unsigned id) override;

  private:
    class RunScope;
    void endAfterRun(int result);

    bool m_runInProgress = false;
    std::optional<int> m_endAfterRun;
};
