// The rows of the drivers a build may leave out (KELVARA_WITH_ALSA,
// KELVARA_WITH_JACK): each comes from a file of its own, the driver's row
// where the build has the driver, else a row that says it has none. The
// build picks one of the two files, so that the table itself names no
// library the build lacks.
#pragma once

#include "platform/midi/selection/driver_table.h"

namespace kelvara::midi {

DriverRow alsaRow();
DriverRow jackRow();
// Only in a build with the WinMM driver (KELVARA_HAVE_WINMM), which has no
// row where it is missing: a system the machine does not have.
DriverRow winmmRow();

// A driver this build does not have: still a row of the table, so that a
// selection that names it is told why it cannot open ("this build has no
// JACK driver") and a listing shows it with that reason, rather than as a
// key nobody knows.
inline bool notInThisBuild() {
    return false;
}
inline DriverRow missingDriverRow(DriverKind kind, std::string_view key, std::string_view label,
                                  const char* missing) {
    return {kind, key, label, nullptr, nullptr, nullptr, &notInThisBuild, missing, nullptr};
}

}  // namespace kelvara::midi
