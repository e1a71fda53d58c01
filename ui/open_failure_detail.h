// Under the boxes "Unable to initialize MIDI input driver.  Can't proceed"
// and its output twin, whose texts stay as they are: what to check, in
// plain words, and where to choose other ports; behind the box's details,
// why the open was refused as the MIDI layer tells it (which driver was
// tried, which ports it has, what its library said).
#pragma once

#include <optional>
#include <string>

namespace kelvara::ui {

struct OpenFailureDetail {
    std::string advice;     // the box's second text
    std::string technical;  // behind "Show Details..."; may be empty
};

// The detail for a run's box of that text; nothing for every other box.
std::optional<OpenFailureDetail> openFailureDetail(const std::string& boxText);

}  // namespace kelvara::ui
