// ALSA's row in a build without it (KELVARA_WITH_ALSA=OFF).
#include "platform/midi/selection/driver_rows.h"

namespace kelvara::midi {

DriverRow alsaRow() {
    return missingDriverRow(DriverKind::Alsa, "alsa", "ALSA", "this build has no ALSA driver");
}

}  // namespace kelvara::midi
