// Under the boxes "Unable to initialize MIDI input driver.  Can't proceed"
// and its output twin, whose texts stay as they are: what to check, in
// plain words, and where to choose other ports; behind the box's details,
// why the open was refused as the MIDI layer tells it (which driver was
// tried, which ports it has, what its library said).
#pragma once

#include <string>

#include "exchange/run_front_end.h"

namespace kelvara::ui {

struct OpenFailureDetail {
    std::string advice;     // the box's second text
    std::string technical;  // behind "Show Details..."; may be empty
};

// The detail for the box of a run that could not open its port of
// `direction`.
OpenFailureDetail openFailureDetail(exchange::PortDirection direction);

}  // namespace kelvara::ui
