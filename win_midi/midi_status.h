// The result of every MIDI port operation that can fail.
#pragma once

enum MIDIStatus : int {
    MIDI_OK = 0,     // success
    MIDI_ERROR = 1,  // failure, or the port is not in the state the operation needs
};
