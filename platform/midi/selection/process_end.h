// How a program that may have used a MIDI driver ends: main returns
// endingStatus(status). Where a driver's system cannot be left the usual
// way (WinMM under Wine: system_winmm.h), the process ends in there, with
// `status` and its output flushed; everywhere else it returns `status`.
#pragma once

namespace kelvara::midi {

int endingStatus(int status);

}  // namespace kelvara::midi
