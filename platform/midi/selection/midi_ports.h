// The MIDI ports for the front ends (the command line, the dialog): what
// there is, what a run would open, what the user chose, what was opened,
// and why an open was refused. Qt-free; safe from any thread.
//
// Which driver and ports a run uses, for each of the three (driver, input,
// output) on its own: the command line's option, else the environment
// (KELVARA_MIDI, KELVARA_MIDI_IN, KELVARA_MIDI_OUT), else the choice the
// user made and the front end remembers, else the default (driver auto; the
// ports platform/midi/endpoints/port_choice.h takes).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/midi/endpoints/port_types.h"
#include "platform/midi/endpoints/port_watch.h"

namespace kelvara::midi {

// Every driver's ports now (ALSA when this build has it, JACK, the
// simulated device), as the current selection sees them, with the ones a run
// would open marked. Opens no port: the listing uses short-lived clients of
// its own.
std::vector<DriverPorts> listPorts();

// While it lives, `changed` is called (on a thread of the watch's, never
// inside a call of the caller's) when the ports listPorts() gives may have
// changed: a device plugged in or out, a program's port made or removed.
// Each driver whose row has a watch (ALSA: its announce port; JACK: its
// port registrations) tells of its ports; the simulated device's never
// change.
class PortsWatch {
  public:
    explicit PortsWatch(std::vector<std::unique_ptr<PortWatch>> watches);
    ~PortsWatch();  // `changed` is not called after it returns
    PortsWatch(const PortsWatch&) = delete;
    PortsWatch& operator=(const PortsWatch&) = delete;

  private:
    std::vector<std::unique_ptr<PortWatch>> watches_;
};
std::unique_ptr<PortsWatch> watchPorts(std::function<void()> changed);

// Who made a choice: the command line wins over the environment, which wins
// over the remembered one.
enum class SelectionLayer { Remembered, CommandLine };

// Takes effect at the next open: the service then in use is given up and
// made anew (ports open on it stay on it until they close).
void setPortSelection(const PortSelection& selection,
                      SelectionLayer layer = SelectionLayer::Remembered);

// What a run uses now, the layers merged; driver "auto" when none chose one.
PortSelection effectiveSelection();

enum class SelectionPart { Driver, Input, Output };
// Whether that part of the effective selection comes from the environment
// (so that the ports dialog can say that its own choice does not count).
bool selectionFromEnvironment(SelectionPart part);

// The ports the last successful open of each direction used.
std::optional<OpenedPort> openedInput();
std::optional<OpenedPort> openedOutput();

// One line of why the last open of that direction was refused ("JACK: no
// port named like 'umc' (there are: ...)", "JACK: no server answers (is a
// JACK server running?)"); empty after a successful one.
std::string lastOpenFailure(bool input);

}  // namespace kelvara::midi
