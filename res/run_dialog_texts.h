// What the dialog adds to the run's own boxes: the second text under a box,
// saying why and what to do, where the run gives the dialog more to go on
// than the box's text.
#pragma once

#include <string>

namespace kelvara::res {

// Under "Unable to open output file".
inline std::string fileOpenDetail(const std::string& file, const std::string& reason) {
    return "It could not be created:\n" + file + "\n" + reason;
}

// When a reply wait saw only the run's own request come back.
inline constexpr char kLoopbackText[] =
    "The MIDI ports loop back: the request came straight back to Kelvara instead of reaching "
    "the device.";
inline constexpr char kChooseThePorts[] =
    "Choose the device's ports in MIDI Ports... (right-click the window).";

}  // namespace kelvara::res
