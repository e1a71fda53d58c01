// The MIDI log: every message the run's ports send and take, and the run's
// own events (a port opened, closed or gone, lost data, a retry), one line
// each, for whoever diagnoses a run that failed:
//
//    12.345 out F0 00 00 10 00 41 01 00 00 F7
//    13.310 in F0 00 00 10 00 41 7F 00 00 F7
//   105.902 lost MIDI data
//
// The time is the milliseconds since the run began, with microseconds; a
// message is one line however long. Lines are made on the thread that sends
// or takes the message (the run's), never on the MIDI service's, and handed
// whole to the sink, so a sink that writes a file writes each line at once
// and the file holds every line made before the program ended, a stop or a
// signal's included. Off (one atomic load a message) until a sink is set.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kelvara::win_midi {

// Takes one line, without its newline; called on the run's thread, under
// the log's lock, so lines come one at a time and in order.
using MidiLogSink = std::function<void(const std::string& line)>;

// Lines go to `sink` from now on (null: the log is off), their times
// counted from now.
void setMidiLogSink(MidiLogSink sink);

// A new run: times are counted from now.
void restartMidiLogClock();

bool midiLogOn();

enum class MidiLogDirection { Out, In };
void logMidiMessage(MidiLogDirection direction, std::span<const std::uint8_t> bytes);
// `text` is the event as the run says it ("Retrying program #3: MIDI data lost").
void logMidiEvent(std::string_view text);

// "    12.345 what": the milliseconds right-aligned in six places before the point.
std::string midiLogLine(std::chrono::microseconds sinceStart, std::string_view what);

}  // namespace kelvara::win_midi
