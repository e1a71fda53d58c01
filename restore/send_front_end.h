// What a send run needs of whoever started it: a status line, message boxes,
// a progress display, a message pump (for Stop) and, when the front end
// wants one, a confirmation before anything goes out. The command line and
// the dialog each implement it; the run knows no toolkit.
#pragma once

#include <string>
#include <vector>

#include "restore/send_plan.h"

namespace kelvara::restore {

class SendFrontEnd {
  public:
    virtual ~SendFrontEnd() = default;

    // Sets the status; the run always follows it with show().
    virtual void setStatus(const std::string& text) = 0;
    virtual void show() = 0;

    // A message box captioned "Error" with the stop-sign icon and one OK
    // button, modal to the front end; returns when dismissed.
    virtual void errorBox(const std::string& text) = 0;

    // Handles whatever input is waiting (Stop among it), without waiting for
    // more; runs once after each file.
    virtual void pump() = 0;

    // `done` of `total` files handled, 0 before the first.
    virtual void progress(unsigned done, unsigned total) {
        (void)done;
        (void)total;
    }

    // Called once every file has been read and checked, before the MIDI
    // output opens, with the files that will be sent in their order (see
    // confirmationText()). False sends nothing. The default sends without
    // asking.
    virtual bool confirm(const std::vector<PlannedFile>& files) {
        (void)files;
        return true;
    }

    // True once the output is open and the first file is about to go, false
    // when the last has been handled (however the run ends): a dialog
    // enables Stop in between.
    virtual void sending(bool active) { (void)active; }
};

}  // namespace kelvara::restore
