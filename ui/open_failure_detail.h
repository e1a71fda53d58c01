// Under the boxes "Unable to initialize MIDI input driver.  Can't proceed"
// and its output twin, whose texts stay as they are: why the open was
// refused, as the MIDI layer tells it (which driver was tried, which ports
// it has, whether a JACK server answers), and where to choose other ports.
#pragma once

#include <string>

#include "run/run_front_end.h"

namespace kelvara::ui {

// The detail under the box for a port of `direction` a run could not open.
std::string openFailureDetail(run::PortDirection direction);

}  // namespace kelvara::ui
