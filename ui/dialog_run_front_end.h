// What a run's view of the main dialog does alike in a retrieval and a
// send: the status line and the progress bar follow the run, Go is greyed
// and Stop works while it is active, the dialog's handlers run nested in its
// pump, and a port that cannot be opened is said with what to check.
#pragma once

#include <string>

#include "exchange/run_front_end.h"
#include "ui/run_feedback.h"
#include "ui/run_window.h"

namespace kelvara::ui {

// `FrontEnd`: the run's own front end, a kelvara::exchange::RunFrontEnd. What
// show() writes back is each run's own.
template <class FrontEnd>
class DialogRunFrontEnd : public FrontEnd {
  public:
    // Empties the progress bar: every run starts from nothing.
    explicit DialogRunFrontEnd(RunWindow& dialog) : m_dialog(dialog) {
        showProgress(m_dialog, 0, 1);
    }

    void setStatus(const std::string& text) override { m_dialog.setStatus(text); }

    void errorBox(const std::string& text) override { runErrorBox(m_dialog, text); }

    // ui::pumpWaitingMessages(): Stop, About, Exit and the like run nested.
    void pump() override { pumpWaitingMessages(); }

    // Painted at once, like the status line and the buttons: the run goes
    // on to wait for the device without pumping.
    void progress(unsigned done, unsigned total) override { showProgress(m_dialog, done, total); }

    // The box's text as it is, what to check under it.
    void portRefused(kelvara::exchange::PortDirection direction, const std::string& text) override {
        portRefusedBox(m_dialog, direction, text);
    }

    void runActive(bool active) override { m_dialog.showRunActive(active); }

  protected:
    RunWindow& m_dialog;
};

}  // namespace kelvara::ui
