// The main window: the range, save-as number and destination of a retrieval
// run in four fields, a status line, Go, Stop, About, Exit and a Menu button
// with the window menu's entries, and under the status the last run's
// summary with Open Folder, and Retry Not Saved and Details... for the
// programs it did not save.
#pragma once

#include "platform/framework/cdialog.h"
#include "platform/framework/data_exchange.h"
#include "retrieval/run_inputs.h"
#include "retrieval/run_summary.h"
#include "retrieval/run_texts.h"
#include "ui/run_window.h"

#include <QIcon>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CRetrievalDlg : public kelvara::framework::CDialog, public kelvara::ui::RunWindow {
  public:
    explicit CRetrievalDlg(kelvara::framework::CWnd* parent = nullptr);
    ~CRetrievalDlg() override;

    // Read and written by the retrieval run through its front end.
    kelvara::framework::CButton m_stopButton;
    kelvara::framework::CButton m_goButton;
    std::string m_status = kelvara::retrieval::texts::kReady;
    // The fields and the verify setting, as the run reads them. The folder
    // is the last run's; on the first start a folder in the user's
    // documents (ui/settings.h). "&Verify Each Program" in the window menu:
    // every program read twice, and the send's files read back; kept
    // between starts. Retry Not Saved puts its programs in for its run.
    kelvara::retrieval::RunInputs m_inputs;
    QIcon m_hIcon;

    bool OnInitDialog() override;
    // The About entry (any value whose high twelve bits are IDM_ABOUTBOX),
    // else the window's own handling.
    void OnSysCommand(unsigned id, long lParam) override;
    void OnGo();
    // "Retry Not Saved": the run again, for exactly the programs the last
    // run did not save, with the fields as they are now (the save-as number,
    // the folder). Nothing while a run is going.
    void OnRetryNotSaved();
    // "Details...": a box that lists each program the last run did not save
    // and why, under its summary; Copy puts that text on the clipboard.
    void OnNotSavedDetails();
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
    // "Open Folder": the folder of the last run, in the desktop's file
    // manager.
    void OnOpenFolder();

    // What a run's front end does to the window (ui/run_window.h).
    kelvara::framework::CDialog& window() override { return *this; }
    void setStatus(const std::string& text) override { m_status = text; }
    bool storeFields() override { return UpdateData(true); }
    void showFields() override { UpdateData(false); }
    void showStatus() override;
    const kelvara::retrieval::RunInputs& inputs() const override { return m_inputs; }
    void showRunActive(bool active) override;

    // Outside a run as in any dialog. During a run they act as Stop: the
    // window stays up while the program in hand is finished, and the dialog
    // ends once the run has returned (Exit only after a successful store).
    void OnOK() override;
    void OnCancel() override;
    // The ports dialog, once the run in hand has ended (a box about its
    // ports offered it); at once when no run is going.
    void openPortsAfterRun() override;
    bool closesAfterRun() const override { return m_endAfterRun.has_value(); }

  protected:
    void DoDataExchange(kelvara::framework::CDataExchange* pDX) override;
    bool OnCommand(unsigned id) override;

  private:
    class RunScope;
    void endAfterRun(int result);
    // The window menu as the Menu button shows it: its entries, with Help
    // just before the About entry.
    std::vector<kelvara::framework::CMenu::Item> menuButtonEntries();
    // The line under the status group, and Open Folder for `folder`;
    // greyed when there is no summary, or no folder to show.
    void showSummary(const std::string& summary, const std::string& folder);

    // After the run: the ports dialog, unless the dialog closes.
    void afterRun();
    // Go's run, over the range (`programs` empty) or over those programs.
    void runRetrieval(std::vector<std::uint16_t> programs);
    // The programs the last run did not save, for Retry Not Saved and
    // Details...; both greyed when there are none.
    void showNotSaved(std::vector<kelvara::retrieval::NotSavedProgram> programs);

    bool m_runInProgress = false;
    bool m_portsAfterRun = false;
    std::optional<int> m_endAfterRun;
    std::string m_summaryFolder;  // the folder Open Folder opens
    std::string m_summaryLine;    // the line under the status group
    std::vector<kelvara::retrieval::NotSavedProgram> m_notSaved;
};
