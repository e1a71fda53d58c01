#include "ui/retrieval_dlg.h"

#include "exchange/stop_flag.h"
#include "platform/file/native_path.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/cwinapp.h"
#include "res/application_name.h"
#include "res/dialog_templates.h"
#include "res/resource.h"
#include "res/run_dialog_texts.h"
#include "res/string_table.h"
#include "ui/about_dlg.h"
#include "ui/destination_memory.h"
#include "ui/dialog_front_end.h"
#include "ui/dialog_send_front_end.h"
#include "ui/folder_chooser.h"
#include "ui/go_command.h"
#include "ui/midi_log_window.h"
#include "ui/ports_dlg.h"
#include "ui/program_file_chooser.h"
#include "ui/verify_memory.h"

#include "restore/send_run.h"
#include "restore/send_summary.h"
#include "retrieval/run_summary.h"

#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <utility>

using namespace kelvara::framework;
using kelvara::retrieval::kProgramRange;
using kelvara::retrieval::kSaveAsRange;

namespace {

// What a run reads from the fields: greyed while it goes, since what is
// typed then would not count.
constexpr std::array<int, 5> kRunInputs{IDC_START_PROGRAM, IDC_END_PROGRAM, IDC_SAVE_AS_PROGRAM,
                                        IDC_DEST_DIR, IDC_BROWSE_DEST};

}  // namespace

// A retrieval or a send from its start to its end: closing acts as Stop
// meanwhile, Enter does nothing (neither the default button nor a focused
// one may end or restart the run by a key meant for a field), the fields
// and "..." are greyed, and the window menu's entries that would start
// another run, or change the ports under this one, are greyed. Left however
// the run is left, an exception included; the framework reports an
// exception only once the handler has unwound. The focus goes back where it
// was, not to whichever button it fell to while the others were greyed.
class CRetrievalDlg::RunScope {
  public:
    explicit RunScope(CRetrievalDlg& dialog) : m_dialog(dialog) {
        if (QWidget* window = dialog.GetSafeHwnd())
            m_focus = window->focusWidget();
        enter(true);
        kelvara::ui::midiLogRunBegins();
    }
    ~RunScope() {
        enter(false);
        if (m_focus && m_focus->isEnabled())
            m_focus->setFocus(Qt::OtherFocusReason);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

  private:
    void enter(bool running) {
        m_dialog.m_runInProgress = running;
        m_dialog.IgnoreEnterKey(running);
        CMenu* menu = m_dialog.GetSystemMenu(false);
        for (const unsigned id : {IDM_MIDIPORTS, IDM_SENDFILES, IDM_VERIFY})
            menu->EnableMenuItem(id, running ? MF_GRAYED : MF_ENABLED);
        for (const int id : kRunInputs) {
            CWnd input;
            input.Attach(m_dialog.GetDlgItem(id));
            input.EnableWindow(!running);
        }
    }
    CRetrievalDlg& m_dialog;
    QPointer<QWidget> m_focus;
};

CRetrievalDlg::CRetrievalDlg(CWnd* parent)
    : CDialog(kelvara::res::retrievalDialogTemplate(), parent),
      m_destDir(kelvara::ui::rememberedDestination().value_or(kelvara::ui::initialDestination())),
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
    kelvara::ui::keepMidiLog();

    // The window menu gets the ports, the send and the About entry; the
    // desktop shows it as the dialog's right-click menu. The About entry and
    // its separator come last, and only with their string.
    CMenu* systemMenu = GetSystemMenu(false);
    const std::string portsMenu = kelvara::res::loadString(IDS_MIDIPORTS);
    const std::string logMenu = kelvara::res::loadString(IDS_MIDILOG);
    const std::string sendMenu = kelvara::res::loadString(IDS_SENDFILES);
    const std::string verifyMenu = kelvara::res::loadString(IDS_VERIFY);
    if (!portsMenu.empty() || !sendMenu.empty() || !verifyMenu.empty())
        systemMenu->AppendMenu(MF_SEPARATOR);
    if (!portsMenu.empty())
        systemMenu->AppendMenu(MF_STRING, IDM_MIDIPORTS, portsMenu);
    // Not greyed during a run: the window is for watching one.
    if (!logMenu.empty())
        systemMenu->AppendMenu(MF_STRING, IDM_MIDILOG, logMenu);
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

    // The same entries, and Help, behind a button one can see; Shift+F10 and
    // the Menu key open it from anywhere in the window, Ctrl+Q quits as Exit
    // does. The shortcuts are the window's children: Qt deletes them with it.
    SetButtonMenu(IDC_MENU, [this] { return menuButtonEntries(); });
    QWidget* window = GetSafeHwnd();
    auto* menuButton = qobject_cast<QPushButton*>(GetDlgItem(IDC_MENU));
    for (const QKeySequence& keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)})
        QObject::connect(new QShortcut(keys, window), &QShortcut::activated, menuButton,
                         [menuButton] { menuButton->showMenu(); });
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window),
                     &QShortcut::activated, window, [this] { SendCommand(IDOK); });

    for (const auto& tip : kelvara::res::kRetrievalTips)
        if (QWidget* control = GetDlgItem(tip.id))
            control->setToolTip(
                QString::fromUtf8(tip.text.data(), static_cast<qsizetype>(tip.text.size())));

    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);
    m_stopButton.EnableWindow(false);
    showSummary({}, {});
    // Files the command line named are asked about once the dialog is up,
    // from its own loop, as if they had been chosen from the menu.
    if (!m_filesAtStart.empty())
        QMetaObject::invokeMethod(
            window, [this] { SendFiles(std::exchange(m_filesAtStart, {})); }, Qt::QueuedConnection);
    return true;  // the focus goes to the first tab stop, the Start Program field
}

std::vector<CMenu::Item> CRetrievalDlg::menuButtonEntries() {
    std::vector<CMenu::Item> entries = GetSystemMenu(false)->items();
    const CMenu::Item help{IDM_HELPMENU, kelvara::res::loadString(IDS_HELPMENU)};
    const auto about = std::find_if(entries.begin(), entries.end(), [](const CMenu::Item& item) {
        return !item.separator && item.id == IDM_ABOUTBOX;
    });
    entries.insert(about, help);
    return entries;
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
        case IDM_MIDILOG:
            OnMidiLog();
            break;
        case IDM_HELPMENU:
            CDialog::OnCommand(ID_HELP);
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
        case IDC_OPEN_FOLDER:
            OnOpenFolder();
            return true;
        default:
            return CDialog::OnCommand(id);
    }
}

void CRetrievalDlg::OnGo() {
    if (m_runInProgress)
        return;  // Go is greyed during a send; one run at a time
    m_endAfterRun.reset();
    showSummary({}, {});
    {
        RunScope running(*this);
        DialogFrontEnd frontEnd(*this);
        if (const auto& command = kelvara::ui::goCommand()) {
            const kelvara::retrieval::RunOutcome outcome = command(frontEnd);
            // Declining the folder is a choice, not a failure of the range.
            showSummary(frontEnd.folderDeclined()
                            ? std::string(kelvara::res::kFolderNotCreated)
                            : kelvara::retrieval::retrievalSummary(outcome, m_startProgram),
                        m_destDir);
        }
    }
    afterRun();
}

void CRetrievalDlg::afterRun() {
    if (m_endAfterRun) {
        m_portsAfterRun = false;
        EndDialog(*m_endAfterRun);
        return;
    }
    if (std::exchange(m_portsAfterRun, false))
        OnPorts();
}

void CRetrievalDlg::OpenPortsAfterRun() {
    if (m_runInProgress)
        m_portsAfterRun = true;
    else
        OnPorts();
}

// "saved 4 of 8 programs; ..." as the line under the status group begins.
void CRetrievalDlg::showSummary(const std::string& summary, const std::string& folder) {
    std::string line = summary;
    if (!line.empty())
        line.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(line.front())));
    setControlText(GetDlgItem(IDC_SUMMARY), line);
    // A folder the run did not make (the question answered No) has nothing
    // to show.
    m_summaryFolder = summary.empty() ? std::string() : fullPath(folder.empty() ? "." : folder);
    if (!QFileInfo(QString::fromStdString(m_summaryFolder)).isDir())
        m_summaryFolder.clear();
    CWnd openFolder;
    openFolder.Attach(GetDlgItem(IDC_OPEN_FOLDER));
    openFolder.EnableWindow(!m_summaryFolder.empty());
}

void CRetrievalDlg::OnOpenFolder() {
    if (m_summaryFolder.empty())
        return;
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(m_summaryFolder));
    if (!AfxOpenUrl(folder))
        MessageBox(kelvara::res::folderNotShown(m_summaryFolder), kelvara::res::kApplicationName,
                   MB_ICONEXCLAMATION | MB_OK);
}

void CRetrievalDlg::ShowStatus() {
    CDataExchange show(this, false);
    DDX_Text(&show, IDC_STATUS, m_status);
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
    SendFiles(
        kelvara::ui::chooseProgramFiles(GetSafeHwnd(), controlText(GetDlgItem(IDC_DEST_DIR))));
}

void CRetrievalDlg::SendFiles(const std::vector<std::string>& files) {
    if (m_runInProgress || files.empty())
        return;
    m_endAfterRun.reset();
    showSummary({}, {});
    {
        RunScope running(*this);
        DialogSendFrontEnd frontEnd(*this, files.size());
        kelvara::restore::SendRequest request;
        request.files = files;
        request.verify = m_verifyEachProgram;  // each slot read back, as each program is read twice
        const kelvara::restore::SendOutcome outcome = kelvara::restore::runSend(frontEnd, request);
        frontEnd.reportRefusals();
        // As after Go, what the send came to, with the files' folder to open;
        // nothing when it did not go ahead (declined, or a port its box named).
        using Ending = kelvara::restore::SendOutcome::Ending;
        if (outcome.ending != Ending::Declined && outcome.ending != Ending::OutputOpenFailed &&
            outcome.ending != Ending::InputOpenFailed)
            showSummary(kelvara::restore::sendSummary(outcome),
                        std::filesystem::path(files.front()).parent_path().string());
    }
    afterRun();
}

void CRetrievalDlg::OnVerify() {
    if (m_runInProgress)
        return;
    m_verifyEachProgram = !m_verifyEachProgram;
    GetSystemMenu(false)->CheckMenuItem(IDM_VERIFY,
                                        m_verifyEachProgram ? MF_CHECKED : MF_UNCHECKED);
    kelvara::ui::rememberVerify(m_verifyEachProgram);
}

void CRetrievalDlg::OnMidiLog() {
    kelvara::ui::MidiLogWindow::showFor(GetSafeHwnd());
}

void CRetrievalDlg::OnAbout() {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}
