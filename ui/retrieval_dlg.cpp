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
#include "ui/dialog_front_end.h"
#include "ui/dialog_send_front_end.h"
#include "ui/folder_chooser.h"
#include "ui/go_command.h"
#include "ui/ports_dlg.h"
#include "ui/program_file_chooser.h"
#include "ui/settings.h"

#include "restore/send_run.h"
#include "restore/send_summary.h"
#include "retrieval/run_summary.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

using namespace kelvara::framework;
using kelvara::retrieval::kRunFields;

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
        // What a run reads from the fields: greyed while it goes, since what
        // is typed then would not count.
        for (const auto& field : kRunFields) enable(field.control, !running);
        enable(IDC_BROWSE_DEST, !running);
    }
    void enable(int id, bool enabled) {
        CWnd input;
        input.Attach(m_dialog.GetDlgItem(id));
        input.EnableWindow(enabled);
    }
    CRetrievalDlg& m_dialog;
    QPointer<QWidget> m_focus;
};

CRetrievalDlg::CRetrievalDlg(CWnd* parent)
    : CDialog(kelvara::res::retrievalDialogTemplate(), parent), m_hIcon(loadIcon(IDI_APP_ICON)) {
    const kelvara::ui::Settings settings;
    m_inputs.destDir = settings.destination();
    m_inputs.verifyEachProgram = settings.verify();
}

CRetrievalDlg::~CRetrievalDlg() = default;

void CRetrievalDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STOP, m_stopButton);
    DDX_Control(pDX, IDC_GO, m_goButton);
    DDX_Text(pDX, IDC_STATUS, m_status);
    for (const auto& field : kRunFields) {
        if (field.text != nullptr) {
            DDX_Text(pDX, field.control, m_inputs.*field.text);
            continue;
        }
        DDX_Text(pDX, field.control, m_inputs.*field.number);
        DDV_MinMaxUInt(pDX, m_inputs.*field.number, field.range.min, field.range.max);
    }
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
        systemMenu->AppendMenu(MF_STRING | (m_inputs.verifyEachProgram ? MF_CHECKED : MF_UNCHECKED),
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

    for (const auto& tip : kelvara::res::retrievalTips())
        if (QWidget* control = GetDlgItem(tip.id))
            control->setToolTip(
                QString::fromUtf8(tip.text.data(), static_cast<qsizetype>(tip.text.size())));

    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);
    m_stopButton.EnableWindow(false);
    showSummary({}, {});
    showNotSaved({});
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
        case IDC_RETRY_NOT_SAVED:
            OnRetryNotSaved();
            return true;
        case IDC_NOT_SAVED_DETAILS:
            OnNotSavedDetails();
            return true;
        default:
            return CDialog::OnCommand(id);
    }
}

void CRetrievalDlg::OnGo() {
    runRetrieval({});
}

void CRetrievalDlg::OnRetryNotSaved() {
    std::vector<std::uint16_t> programs;
    for (const auto& program : m_notSaved) programs.push_back(program.program);
    if (!programs.empty())
        runRetrieval(std::move(programs));
}

void CRetrievalDlg::runRetrieval(std::vector<std::uint16_t> programs) {
    if (m_runInProgress)
        return;  // Go is greyed during a send; one run at a time
    m_endAfterRun.reset();
    showSummary({}, {});
    showNotSaved({});
    {
        RunScope running(*this);
        // The list is this run's alone: the next Go takes the range again,
        // however this run is left.
        m_inputs.programs = std::move(programs);
        struct ListCleared {
            std::vector<std::uint16_t>& programs;
            ~ListCleared() { programs.clear(); }
        } listCleared{m_inputs.programs};
        kelvara::ui::DialogFrontEnd frontEnd(*this);
        if (const auto& command = kelvara::ui::goCommand()) {
            const kelvara::retrieval::RunOutcome outcome = command(frontEnd);
            // Declining the folder is a choice, not a failure of the range.
            showSummary(frontEnd.folderDeclined()
                            ? std::string(kelvara::res::kFolderNotCreated)
                            : kelvara::retrieval::retrievalSummary(outcome, m_inputs),
                        m_inputs.destDir);
            if (!frontEnd.folderDeclined())
                showNotSaved(kelvara::retrieval::notSavedPrograms(outcome, m_inputs));
        }
    }
    afterRun();
}

void CRetrievalDlg::showNotSaved(std::vector<kelvara::retrieval::NotSavedProgram> programs) {
    m_notSaved = std::move(programs);
    for (const int id : {IDC_RETRY_NOT_SAVED, IDC_NOT_SAVED_DETAILS}) {
        CWnd button;
        button.Attach(GetDlgItem(id));
        button.EnableWindow(!m_notSaved.empty());
    }
}

void CRetrievalDlg::OnNotSavedDetails() {
    if (m_notSaved.empty())
        return;
    std::vector<std::string> whys;
    for (const auto& program : m_notSaved) whys.push_back(program.why);
    const std::string list = kelvara::res::notSavedList(m_summaryLine, whys);
    MessageBoxRequest box = requestFromType(MB_ICONINFORMATION | MB_OK);
    box.caption = kelvara::res::kNotSavedCaption;
    box.text = list;
    box.detail = kelvara::res::kNotSavedDetail;
    box.extraLabel = kelvara::res::kCopyButton;
    if (MessageBox(std::move(box)) == IDEXTRA)
        QGuiApplication::clipboard()->setText(QString::fromStdString(list));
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

void CRetrievalDlg::openPortsAfterRun() {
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
    m_summaryLine = line;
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

void CRetrievalDlg::showStatus() {
    CDataExchange show(this, false);
    DDX_Text(&show, IDC_STATUS, m_status);
}

void CRetrievalDlg::showRunActive(bool active) {
    m_goButton.EnableWindow(!active);
    m_stopButton.EnableWindow(active);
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
    showSummary({}, {});
    showNotSaved({});
    {
        RunScope running(*this);
        kelvara::ui::DialogSendFrontEnd frontEnd(*this, files.size());
        kelvara::restore::SendRequest request;
        request.files = files;
        request.verify =
            m_inputs.verifyEachProgram;  // each slot read back, as each program is read twice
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
    m_inputs.verifyEachProgram = !m_inputs.verifyEachProgram;
    GetSystemMenu(false)->CheckMenuItem(IDM_VERIFY,
                                        m_inputs.verifyEachProgram ? MF_CHECKED : MF_UNCHECKED);
    kelvara::ui::Settings().keepVerify(m_inputs.verifyEachProgram);
}

void CRetrievalDlg::OnAbout() {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}
