#include "ui/retrieval_dlg.h"

#include "platform/framework/afx_constants.h"
#include "platform/framework/cwinapp.h"
#include "res/destination_texts.h"
#include "res/dialog_templates.h"
#include "res/resource.h"
#include "res/string_table.h"
#include "retrieval/stop_flag.h"
#include "ui/about_dlg.h"
#include "ui/destination_memory.h"
#include "ui/dialog_front_end.h"
#include "ui/dialog_send_front_end.h"
#include "ui/folder_chooser.h"
#include "ui/go_command.h"
#include "ui/ports_dlg.h"
#include "ui/program_file_chooser.h"
#include "ui/verify_memory.h"

#include "restore/send_run.h"

using namespace kelvara::framework;
using kelvara::retrieval::kProgramRange;
using kelvara::retrieval::kSaveAsRange;

// A retrieval or a send from its start to its end: closing acts as Stop
// meanwhile, and the window menu's entries that would start another run, or
// change the ports under this one, are greyed. Left however the run is left,
// an exception included; the framework reports an exception only once the
// handler has unwound.
class CRetrievalDlg::RunScope {
  public:
    explicit RunScope(CRetrievalDlg& dialog) : m_dialog(dialog) { enter(true); }
    ~RunScope() { enter(false); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

  private:
    void enter(bool running) {
        m_dialog.m_runInProgress = running;
        CMenu* menu = m_dialog.GetSystemMenu(false);
        for (const unsigned id : {IDM_MIDIPORTS, IDM_SENDFILES, IDM_VERIFY})
            menu->EnableMenuItem(id, running ? MF_GRAYED : MF_ENABLED);
    }
    CRetrievalDlg& m_dialog;
};

CRetrievalDlg::CRetrievalDlg(CWnd* parent)
    : CDialog(kelvara::res::retrievalDialogTemplate(), parent),
      m_destDir(kelvara::ui::rememberedDestination().value_or(
          std::string(kelvara::res::kInitialDestDir))),
      m_hIcon(loadIcon(IDI_APP_ICON)),
      m_verifyEachProgram(kelvara::ui::rememberedVerify()) {}

CRetrievalDlg::~CRetrievalDlg() = default;

void CRetrievalDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STOP, m_stopButton);
    DDX_Control(pDX, IDC_GO, m_goButton);
    DDX_Text(pDX, IDC_START_PROGRAM, m_startProgram);
    DDV_MinMaxUInt(pDX, m_startProgram, kProgramRange.min, kProgramRange.max);
    DDX_Text(pDX, IDC_END_PROGRAM, m_endProgram);
    DDV_MinMaxUInt(pDX, m_endProgram, kProgramRange.min, kProgramRange.max);
    DDX_Text(pDX, IDC_STATUS, m_status);
    DDX_Text(pDX, IDC_SAVE_AS_PROGRAM, m_saveAsProgram);
    DDV_MinMaxUInt(pDX, m_saveAsProgram, kSaveAsRange.min, kSaveAsRange.max);
    DDX_Text(pDX, IDC_DEST_DIR, m_destDir);
}

bool CRetrievalDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // The window menu gets the ports, the send and the About entry; the
    // desktop shows it as the dialog's right-click menu. The About entry and
    // its separator come last, and only with their string.
    CMenu* systemMenu = GetSystemMenu(false);
    const std::string portsMenu = kelvara::res::loadString(IDS_MIDIPORTS);
    const std::string sendMenu = kelvara::res::loadString(IDS_SENDFILES);
    const std::string verifyMenu = kelvara::res::loadString(IDS_VERIFY);
    if (!portsMenu.empty() || !sendMenu.empty() || !verifyMenu.empty())
        systemMenu->AppendMenu(MF_SEPARATOR);
    if (!portsMenu.empty())
        systemMenu->AppendMenu(MF_STRING, IDM_MIDIPORTS, portsMenu);
    if (!sendMenu.empty())
        systemMenu->AppendMenu(MF_STRING, IDM_SENDFILES, sendMenu);
    if (!verifyMenu.empty())
        systemMenu->AppendMenu(MF_STRING | (m_verifyEachProgram ? MF_CHECKED : MF_UNCHECKED),
                               IDM_VERIFY, verifyMenu);
    const std::string aboutMenu = kelvara::res::loadString(IDS_ABOUTBOX);
    if (!aboutMenu.empty()) {
        systemMenu->AppendMenu(MF_SEPARATOR);
        systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutMenu);
    }

    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);
    m_stopButton.EnableWindow(false);
    return true;  // the focus goes to the first tab stop, Exit
}

void CRetrievalDlg::OnSysCommand(unsigned id, long lParam) {
    // The low four bits belong to the window system.
    switch (id & 0xFFF0) {
        case IDM_ABOUTBOX:
            OnAbout();
            break;
        case IDM_MIDIPORTS:
            OnPorts();
            break;
        case IDM_SENDFILES:
            OnSendFiles();
            break;
        case IDM_VERIFY:
            OnVerify();
            break;
        default:
            CDialog::OnSysCommand(id, lParam);
    }
}

bool CRetrievalDlg::OnCommand(unsigned id) {
    switch (static_cast<int>(id)) {
        case IDC_GO:
            OnGo();
            return true;
        case IDC_STOP:
            OnStop();
            return true;
        case IDC_ABOUT:
            OnAbout();
            return true;
        case IDC_BROWSE_DEST:
            OnBrowseDest();
            return true;
        default:
            return CDialog::OnCommand(id);
    }
}

void CRetrievalDlg::OnGo() {
    if (m_runInProgress)
        return;  // Go is greyed during a send; one run at a time
    m_endAfterRun.reset();
    RunScope running(*this);
    {
        DialogFrontEnd frontEnd(*this);
        if (const auto& command = kelvara::ui::goCommand())
            command(frontEnd);
    }
    if (m_endAfterRun)
        EndDialog(*m_endAfterRun);
}

void CRetrievalDlg::OnOK() {
    if (!m_runInProgress) {
        CDialog::OnOK();
        return;
    }
    if (UpdateData(true))
        endAfterRun(IDOK);
}

void CRetrievalDlg::OnCancel() {
    if (!m_runInProgress) {
        CDialog::OnCancel();
        return;
    }
    endAfterRun(IDCANCEL);
}

// The first way of closing counts; the run stops after the program in hand.
void CRetrievalDlg::endAfterRun(int result) {
    if (!m_endAfterRun)
        m_endAfterRun = result;
    g_stopRequested = 1;
}

void CRetrievalDlg::OnStop() {
    g_stopRequested = 1;
}

// Like typing: the field changes, the member only at the next store.
void CRetrievalDlg::OnBrowseDest() {
    QWidget* field = GetDlgItem(IDC_DEST_DIR);
    if (const auto folder = kelvara::ui::chooseDestinationFolder(GetSafeHwnd(), controlText(field)))
        setControlText(field, *folder);
}

void CRetrievalDlg::OnPorts() {
    if (m_runInProgress)
        return;
    CPortsDlg ports;
    ports.DoModal();
}

void CRetrievalDlg::OnSendFiles() {
    if (m_runInProgress)
        return;
    const std::vector<std::string> files =
        kelvara::ui::chooseProgramFiles(GetSafeHwnd(), controlText(GetDlgItem(IDC_DEST_DIR)));
    if (files.empty())
        return;
    m_endAfterRun.reset();
    RunScope running(*this);
    {
        DialogSendFrontEnd frontEnd(*this, files.size());
        kelvara::restore::SendRequest request;
        request.files = files;
        request.verify = m_verifyEachProgram;  // each slot read back, as each program is read twice
        kelvara::restore::runSend(frontEnd, request);
        frontEnd.reportRefusals();
    }
    if (m_endAfterRun)
        EndDialog(*m_endAfterRun);
}

void CRetrievalDlg::OnVerify() {
    if (m_runInProgress)
        return;
    m_verifyEachProgram = !m_verifyEachProgram;
    GetSystemMenu(false)->CheckMenuItem(IDM_VERIFY,
                                        m_verifyEachProgram ? MF_CHECKED : MF_UNCHECKED);
    kelvara::ui::rememberVerify(m_verifyEachProgram);
}

void CRetrievalDlg::OnAbout() {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}
