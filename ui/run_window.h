// The main window as a run's front end sees it (dialog_run_front_end.h and
// the two front ends, run_feedback.h): the status line, the fields, Go and
// Stop, and the window its boxes are modal to. The main dialog implements
// it; the front ends know no more of the dialog than this, so the dialog
// may start them without the two knowing each other.
#pragma once

#include <string>

#include "retrieval/run_inputs.h"

namespace kelvara::framework {
class CDialog;
}

namespace kelvara::ui {

class RunWindow {
  public:
    // The window the run's boxes are modal to, and whose controls they
    // read (the progress bar among them).
    virtual framework::CDialog& window() = 0;

    // The status member; shown by the next showFields() or showStatus().
    virtual void setStatus(const std::string& text) = 0;
    // The data exchange: a store moves the fields into inputs() and judges
    // them (false after the first rejected one, whose prompt has been
    // shown); a show writes every member back, the status among them.
    virtual bool storeFields() = 0;
    virtual void showFields() = 0;
    // The status line alone (a send's progress: the fields keep what is
    // typed in them).
    virtual void showStatus() = 0;
    virtual const retrieval::RunInputs& inputs() const = 0;

    // Go greyed and Stop enabled while `active`, and the other way round.
    virtual void showRunActive(bool active) = 0;
    // Exit or closing was asked for during the run in hand.
    virtual bool closesAfterRun() const = 0;
    // The ports dialog, once the run in hand has ended.
    virtual void openPortsAfterRun() = 0;

  protected:
    ~RunWindow() = default;
};

}  // namespace kelvara::ui
