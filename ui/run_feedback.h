// What both of the dialog's runs (a retrieval, a send) do to it while they
// go: the progress bar under the status line, their error boxes, and the
// message pump between programs or files.
#pragma once

#include <string>

class CRetrievalDlg;

namespace kelvara::ui {

// `done` of `total`, painted at once: the run goes on without pumping.
void showProgress(CRetrievalDlg& dialog, unsigned done, unsigned total);

// A box captioned "Error" with the stop sign and OK, modal to the dialog,
// with `detail` under the text; a box about a MIDI port that cannot be
// opened says in plain words what to check instead, the MIDI layer's reason
// behind its details.
void runErrorBox(CRetrievalDlg& dialog, const std::string& text, const std::string& detail = {});

// Dispatches whatever is waiting, without waiting for more: Stop, painting,
// About (whose modal loop holds the run until it closes), Exit, Escape and
// the close box (they stop the run; the dialog ends once the run's handler
// has returned). A quit request is kept for the dialog's own loop.
void pumpWaitingMessages();

}  // namespace kelvara::ui
