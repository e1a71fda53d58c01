/*
 * Lets the user pick a MIDI driver and its ports while two selections are kept: m_choice, which OK
 * stores, and m_shown, which is on screen. They differ only in parts the environment decides.
 * Opening, refreshing, searching and changing the driver all end in fill(), which rebuilds both
 * port lists and the notice from m_listing and m_shown. Picking a port only updates the
 * selections, by mapping the list row back through the rows that fill() kept.
 */
#include "ui/ports_dlg.h"

#include "device/gsp2101/gsp2101_model.h"
#include "exchange/device_finder.h"
#include "platform/framework/cwnd.h"
#include "platform/midi/selection/driver_table.h"
#include "platform/midi/selection/midi_ports.h"
#include "res/dialog_templates.h"
#include "res/ports_dialog_texts.h"
#include "res/resource.h"
#include "ui/settings.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>

using namespace kelvara::framework;
using kelvara::midi::SelectionPart;

namespace {

// The drop-down list holds the driver table's rows in its order.
int driverIndex(const std::string& driver) {
    const auto table = kelvara::midi::driverTable();
    // The position found is the combo box row: a key in the table's third row gives 2. A key the
    // table lacks gives row 0.
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const auto& row) { return row.key == driver; });
    return found == table.end() ? 0 : static_cast<int>(found - table.begin());
}

// List row n must stay rows.rows[n], because OnSelectionChange turns a row number back into a port
// name that way. Without the reset, a refill would append behind the old rows and break this.
void fillList(CListBox& list, const kelvara::ui::PortRows& rows) {
    list.ResetContent();
    for (const auto& row : rows.rows) list.AddString(row.text);
    list.SetCurSel(static_cast<int>(rows.selected));
}

}  // namespace

CPortsDlg::CPortsDlg()
    : CDialog(kelvara::res::portsDialogTemplate()),
      m_choice(kelvara::ui::Settings().portSelection().value_or(
          kelvara::midi::PortSelection{std::string(kelvara::midi::defaultDriver().key), {}, {}})) {
    // Covers a kept selection that exists but names no driver, which value_or lets through.
    if (m_choice.driver.empty())
        m_choice.driver = kelvara::midi::defaultDriver().key;
}

// Defined here because the header only forward-declares PortsWatch, and unique_ptr needs the
// complete type to delete it.
CPortsDlg::~CPortsDlg() = default;

void CPortsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PORTS_DRIVER, m_driver);
    DDX_Control(pDX, IDC_PORTS_INPUT, m_inputs);
    DDX_Control(pDX, IDC_PORTS_OUTPUT, m_outputs);
}

bool CPortsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const auto& row : kelvara::midi::driverTable()) m_driver.AddString(std::string(row.label));

    // Where the environment decides, the dialog shows what it decides and
    // cannot change it.
    const kelvara::midi::PortSelection effective = kelvara::midi::effectiveSelection();
    // Only m_shown takes the environment's parts, so OK does not store them: with input A kept and
    // B from the environment, the list shows B and m_choice still holds A.
    m_shown = m_choice;
    if (kelvara::midi::selectionFromEnvironment(SelectionPart::Driver))
        m_environment.driver = m_shown.driver = effective.driver;
    if (kelvara::midi::selectionFromEnvironment(SelectionPart::Input))
        m_environment.input = m_shown.input = effective.input;
    if (kelvara::midi::selectionFromEnvironment(SelectionPart::Output))
        m_environment.output = m_shown.output = effective.output;
    // A part set in m_environment also serves as the flag that it is fixed; the handlers below
    // test it again.
    m_driver.EnableWindow(!m_environment.driver);
    m_inputs.EnableWindow(!m_environment.input);
    m_outputs.EnableWindow(!m_environment.output);

    m_listing = kelvara::midi::listPorts();
    fill();
    // A change of ports arrives as the Refresh command, so it takes the same path through
    // OnCommand as the button.
    m_watch = kelvara::midi::watchPorts(CommandFromAnyThread(IDC_PORTS_REFRESH));
    return true;  // the focus goes to the first tab stop, the driver
}

void CPortsDlg::fill() {
    m_driver.SetCurSel(driverIndex(m_shown.driver));
    // The listing is not renewed here; callers that need current ports call listPorts() first. The
    // rows are kept as members for OnSelectionChange.
    m_inputRows = kelvara::ui::portRows(m_listing, m_shown.driver, true, m_shown.input);
    m_outputRows = kelvara::ui::portRows(m_listing, m_shown.driver, false, m_shown.output);
    fillList(m_inputs, m_inputRows);
    fillList(m_outputs, m_outputRows);
    setControlText(
        GetDlgItem(IDC_PORTS_NOTICE),
        kelvara::ui::portsNotice(m_listing, m_shown.driver, m_environment,
                                 kelvara::midi::openedInput(), kelvara::midi::openedOutput()));
}

bool CPortsDlg::OnCommand(unsigned id) {
    if (static_cast<int>(id) == IDC_PORTS_REFRESH) {
        OnRefresh();
        return true;
    }
    if (static_cast<int>(id) == IDC_PORTS_FIND) {
        OnFindDevice();
        return true;
    }
    return CDialog::OnCommand(id);
}

void CPortsDlg::OnRefresh() {
    // m_shown stays as it is, so the same port names are looked up in the new listing.
    m_listing = kelvara::midi::listPorts();
    fill();
}

void CPortsDlg::OnFindDevice() {
    // The search takes seconds (two at most for each pair of ports): the
    // line under the lists says so before the dialog stops answering.
    setControlText(GetDlgItem(IDC_PORTS_NOTICE), kelvara::res::kFindingDevice);
    // Gets the notice painted before the blocking search. User input is held back, so a click
    // cannot start a second search or close the dialog from inside this handler.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const kelvara::exchange::DeviceSearch search =
        kelvara::exchange::findDevices(kelvara::device::gsp2101::model());
    QApplication::restoreOverrideCursor();
    m_listing = kelvara::midi::listPorts();
    // Both selections stay untouched when nothing answers. The message has to follow fill(), which
    // writes the same line itself.
    if (search.found.empty()) {
        fill();
        setControlText(GetDlgItem(IDC_PORTS_NOTICE), kelvara::res::kNoDeviceFound);
        return;
    }
    // With several matches the first one wins.
    const kelvara::exchange::FoundDevice& found = search.found.front();
    m_choice = {std::string(kelvara::midi::driverRow(found.driver).key), found.input, found.output};
    // Where the environment decides, it still does.
    m_shown.driver = m_environment.driver ? m_shown.driver : m_choice.driver;
    m_shown.input = m_environment.input ? m_shown.input : m_choice.input;
    m_shown.output = m_environment.output ? m_shown.output : m_choice.output;
    fill();
    setControlText(GetDlgItem(IDC_PORTS_NOTICE),
                   kelvara::res::deviceFound(kelvara::midi::driverName(found.driver), found.input,
                                             found.output));
}

void CPortsDlg::OnSelectionChange(int id) {
    // No selection, or a row beyond the list, yields the empty name, which stands for the default
    // port.
    const auto chosenRow = [](const CListBox& list, const kelvara::ui::PortRows& rows) {
        const int row = list.GetCurSel();
        return row >= 0 && static_cast<std::size_t>(row) < rows.rows.size()
                   ? rows.rows[static_cast<std::size_t>(row)].name
                   : std::string();
    };
    if (id == IDC_PORTS_DRIVER) {
        const int index = m_driver.GetCurSel();
        if (index < 0)
            return;
        // A port's name means nothing to another driver: the ports go back
        // to the defaults, except where the environment decides them.
        m_choice.driver = m_shown.driver =
            std::string(kelvara::midi::driverTable()[static_cast<std::size_t>(index)].key);
        // Cleared even where the environment fixes the port, since m_choice must not pair the new
        // driver with the old driver's port.
        m_choice.input.clear();
        m_choice.output.clear();
        if (!m_environment.input)
            m_shown.input.clear();
        if (!m_environment.output)
            m_shown.output.clear();
        fill();
    } else if (id == IDC_PORTS_INPUT) {
        // No fill() is needed: the list already shows the pick, and the other rows do not depend
        // on it.
        m_choice.input = m_shown.input = chosenRow(m_inputs, m_inputRows);
    } else if (id == IDC_PORTS_OUTPUT) {
        m_choice.output = m_shown.output = chosenRow(m_outputs, m_outputRows);
    }
}

// Kept, and used from the next open on, only when it changed: a new choice
// makes the MIDI layer start its service anew.
void CPortsDlg::OnOK() {
    // With nothing kept yet, the empty optional differs from every selection, so even untouched
    // defaults are stored.
    if (kelvara::ui::Settings settings; settings.portSelection() != m_choice)
        settings.keepPortSelection(m_choice);
    EndDialog(IDOK);
}
