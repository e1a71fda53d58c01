// What a run, a retrieval or a send, needs of whoever started it alike: a
// status line, message boxes, a progress display, a message pump (for Stop)
// and the run's events. The dialog and the command line each implement it
// through the run's own front end (retrieval_front_end.h, send_front_end.h);
// the runs know no toolkit.
#pragma once

#include <string>

namespace kelvara::exchange {

enum class PortDirection { Input, Output };

class RunFrontEnd {
  public:
    virtual ~RunFrontEnd() = default;

    // Sets the status; the run always follows it with show().
    virtual void setStatus(const std::string& text) = 0;
    virtual void show() = 0;

    // A message box captioned "Error" with the stop-sign icon and one OK
    // button, modal to the front end; returns when dismissed.
    virtual void errorBox(const std::string& text) = 0;

    // Handles whatever input is waiting (Stop among it), without waiting for
    // more; runs once after each program or file.
    virtual void pump() = 0;

    // `done` of `total` programs or files handled, 0 before the first.
    // Front ends without a progress display ignore it.
    virtual void progress(unsigned done, unsigned total) {
        (void)done;
        (void)total;
    }

    // The run has the MIDI ports it needs and is about to use them: just
    // before a retrieval's flush, before a send's first file. The MIDI
    // layer knows which ones they are (midi::openedInput(), openedOutput()).
    virtual void portsOpened() {}

    // The MIDI port of `direction` could not be opened, and the run ends
    // with the box `text` ("Unable to initialize MIDI output driver.  Can't
    // proceed"). Why is the MIDI layer's to say (midi::lastOpenFailure()),
    // for front ends with room for it; by default the box alone.
    virtual void portRefused(PortDirection direction, const std::string& text) {
        (void)direction;
        errorBox(text);
    }

    // True once Stop can end the run, false when the run has ended however
    // it ended: a dialog greys Go and enables Stop in between.
    virtual void runActive(bool active) { (void)active; }
};

}  // namespace kelvara::exchange
