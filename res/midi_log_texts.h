// What the MIDI Log window says.
#pragma once

#include <string>

namespace kelvara::res {

inline constexpr char kMidiLogTitle[] = "MIDI Log";
inline constexpr char kMidiLogExplanation[] =
    "Every MIDI message of the last run, sent (out) and received (in), and the run's events; "
    "the times are milliseconds since the run began.";
// The ampersand marks the next letter as the access key, here S, and C for Close.
inline constexpr char kMidiLogSave[] = "&Save...";
inline constexpr char kMidiLogClose[] = "&Close";
inline constexpr char kMidiLogSaveCaption[] = "Save MIDI Log";
inline constexpr char kMidiLogFileName[] = "kelvara-midi.log";
// Adds the final full stop itself, so reason comes without one: "a.log" and "disk full" end the
// text with "to a.log: disk full."
inline std::string midiLogNotSaved(const std::string& file, const std::string& reason) {
    return "The MIDI log could not be saved to " + file + ": " + reason + ".";
}

}  // namespace kelvara::res
