/*
 * Passes `status` through, after giving WinMM under Wine the chance to end the process there.
 */
#include "platform/midi/selection/process_end.h"

#ifdef KELVARA_HAVE_WINMM
#include "platform/midi/drivers/winmm/system_winmm.h"
#endif

namespace kelvara::midi {

int endingStatus(int status) {
#ifdef KELVARA_HAVE_WINMM
    winmm::endProcessIfUnderWine(status);
#endif
    return status;
}

}  // namespace kelvara::midi
