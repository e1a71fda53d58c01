// What a send run needs of whoever started it besides what every run needs
// (run_front_end.h): when the front end wants one, a confirmation before
// anything goes out. The command line and the dialog each implement it.
#pragma once

#include <vector>

#include "exchange/run_front_end.h"
#include "restore/send_plan.h"

namespace kelvara::restore {

class SendFrontEnd : public exchange::RunFrontEnd {
  public:
    // Called once every file has been read and checked, before the MIDI
    // output opens, with the files that will be sent in their order (see
    // confirmationText()). False sends nothing. The default sends without
    // asking.
    virtual bool confirm(const std::vector<PlannedFile>& files) {
        (void)files;
        return true;
    }
};

}  // namespace kelvara::restore
