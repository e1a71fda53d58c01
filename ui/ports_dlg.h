// The ports dialog, from the main dialog's right-click menu: the MIDI driver,
// an input and an output port, each list with a default row naming the port
// Kelvara would take; Refresh lists the ports again. OK keeps the choice for
// the next run and the next start. The lists follow ports that come and go
// while it is open, where the driver tells of them (ALSA, JACK); a part the environment decides is
// shown as the environment has it, greyed, and the line under the lists says so.
// Find Device asks every output for the device and chooses where it answers.
#pragma once

#include "platform/framework/cdialog.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/list_controls.h"
#include "platform/midi/endpoints/port_types.h"
#include "ui/port_rows.h"

#include <memory>
#include <vector>

namespace kelvara::midi {
class PortsWatch;
}

class CPortsDlg : public kelvara::framework::CDialog {
  public:
    CPortsDlg();
    ~CPortsDlg() override;

    // The dialog's own choice: what OK keeps. Starts as the one kept before
    // (driver "auto" and the defaults when there is none).
    kelvara::midi::PortSelection m_choice;

    kelvara::framework::CComboBox m_driver;
    kelvara::framework::CListBox m_inputs;
    kelvara::framework::CListBox m_outputs;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnRefresh();
    // Asks every output for the device (exchange/device_finder.h) and
    // chooses the first pair where it answered; the line under the lists
    // says what was found.
    void OnFindDevice();

  protected:
    void DoDataExchange(kelvara::framework::CDataExchange* pDX) override;
    bool OnCommand(unsigned id) override;
    void OnSelectionChange(int id) override;

  private:
    // The lists and the line under them, from the listing and what is shown.
    void fill();

    kelvara::ui::EnvironmentChoice m_environment;
    kelvara::midi::PortSelection m_shown;  // m_choice, with the environment's parts in it
    std::vector<kelvara::midi::DriverPorts> m_listing;
    kelvara::ui::PortRows m_inputRows;
    kelvara::ui::PortRows m_outputRows;
    std::unique_ptr<kelvara::midi::PortsWatch> m_watch;  // lists again when ports change
};
