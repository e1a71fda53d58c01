// JACK's row in a build without it (KELVARA_WITH_JACK=OFF).
#include "platform/midi/selection/driver_rows.h"

namespace kelvara::midi {

DriverRow jackRow() {
    return missingDriverRow(DriverKind::Jack, "jack", "JACK", "this build has no JACK driver");
}

}  // namespace kelvara::midi
