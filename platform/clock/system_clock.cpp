// Placeholder; the clock arrives with the MIDI layer.
#include "platform/clock/clock.h"
