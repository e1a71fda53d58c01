// Under the boxes "Unable to initialize MIDI input driver.  Can't proceed"
// and its output twin, whose texts stay as they are: why the open was
// refused, as the MIDI layer tells it (which driver was tried, which ports
// it has, whether a JACK server answers), and where to choose other ports.
#pragma once

#include <string>

namespace kelvara::ui {

// The detail for a run's box of that text; empty for every other box.
std::string openFailureDetail(const std::string& boxText);

}  // namespace kelvara::ui
