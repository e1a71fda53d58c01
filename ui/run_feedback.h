// What both of the dialog's runs (a retrieval, a send) do to it while they
// go: the progress bar under the status line, their error boxes, and the
// message pump between programs or files.
#pragma once

#include <string>

#include "exchange/run_front_end.h"
#include "platform/framework/message_box.h"

namespace kelvara::ui {

class RunWindow;

// `done` of `total`, painted at once: the run goes on without pumping.
void showProgress(RunWindow& dialog, unsigned done, unsigned total);

// A box captioned "Error" with the stop sign and OK, modal to the dialog,
// with `detail` under the text.
void runErrorBox(RunWindow& dialog, const std::string& text, const std::string& detail = {});

// The same, for a box about the ports: "MIDI Ports..." beside OK opens the
// ports dialog once the run has ended.
void portsErrorBox(RunWindow& dialog, framework::MessageBoxRequest box);

// The box `text` of a run that could not open its MIDI port of `direction`:
// what to check, in plain words, under it, the MIDI layer's reason behind
// its details, and a "MIDI Ports..." button that opens the ports dialog once
// the run has ended.
void portRefusedBox(RunWindow& dialog, exchange::PortDirection direction, const std::string& text);

// Dispatches whatever is waiting, without waiting for more: Stop, painting,
// About (whose modal loop holds the run until it closes), Exit, Escape and
// the close box (they stop the run; the dialog ends once the run's handler
// has returned). A quit request is kept for the dialog's own loop.
void pumpWaitingMessages();

}  // namespace kelvara::ui
