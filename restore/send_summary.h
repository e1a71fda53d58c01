// What a send comes to, in one line: how many files were sent of how many
// chosen, which were not, and which the device did not hold as sent when
// they were read back. kelvara-send ends a send with it on standard error,
// the dialog shows it under the status group, as each does a retrieval's.
#pragma once

#include <string>

#include "restore/send_run.h"

namespace kelvara::restore {

// "sent 2 of 3 files; not sent: b.gsp-2101"; "sent 1 of 1 file; not as
// sent on the device: a.gsp-2101". Each file as the request named it.
std::string sendSummary(const SendOutcome& outcome);

}  // namespace kelvara::restore
