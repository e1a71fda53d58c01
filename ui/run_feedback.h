// What both of the dialog's runs (a retrieval, a send) do to it while they
// go: the progress bar under the status line, and the message pump between
// programs or files.
#pragma once

class CRetrievalDlg;

namespace kelvara::ui {

// `done` of `total`, painted at once: the run goes on without pumping.
void showProgress(CRetrievalDlg& dialog, unsigned done, unsigned total);

// Dispatches whatever is waiting, without waiting for more: Stop, painting,
// About (whose modal loop holds the run until it closes), Exit, Escape and
// the close box (they stop the run; the dialog ends once the run's handler
// has returned). A quit request is kept for the dialog's own loop.
void pumpWaitingMessages();

}  // namespace kelvara::ui
