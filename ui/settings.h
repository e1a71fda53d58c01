// What the dialog keeps between starts, all in one place: the desktop's
// usual file for a program's settings (with Qt's defaults on Linux,
// $XDG_CONFIG_HOME/kelvara/kelvara.conf, so ~/.config/kelvara/kelvara.conf).
// [Retrieval] holds the last run's destination and the window menu's
// "Verify Each Program", [Ports] the ports chosen in the ports dialog.
// Each value is read from the file when asked for and written to it at once.
#pragma once

#include "platform/midi/endpoints/port_types.h"

#include <QSettings>

#include <optional>
#include <string>

namespace kelvara::ui {

class Settings {
  public:
    Settings();

    // The folder the last run used; on the first start (or when the file
    // cannot be read) "GSP-2101" in the user's documents folder, with its
    // final separator. It need not exist: Go offers to create it.
    std::string destination() const;
    // Keeps the folder as typed.
    void keepDestination(const std::string& folder);

    // "Verify Each Program": off until it was first switched on.
    bool verify() const;
    void keepVerify(bool verify);

    // The ports dialog's choice; nothing before the first one.
    std::optional<midi::PortSelection> portSelection() const;
    // Keeps the choice and makes it the MIDI layer's, which uses it from the
    // next open on unless the environment or the command line decides.
    void keepPortSelection(const midi::PortSelection& selection);
    // At start: the kept choice, if any, becomes the MIDI layer's.
    void usePortSelection() const;

  private:
    // Writes what was set to the file. When the file cannot be written (it
    // is a folder, its folder may not be written), a box says so, once while
    // the program runs: the choice counts until it ends, but the next start
    // will not know it.
    void keep();

    QSettings m_file;
};

}  // namespace kelvara::ui
