/*
 * Gives a run its visible side on the dialog while the run occupies the thread. Progress is
 * painted directly, boxes are filled in as request values and shown through the dialog's window,
 * and queued messages are dispatched when the run asks for it. portRefusedBox() supplies only the
 * texts and passes its request to portsErrorBox(), which adds caption, icon and extra button and
 * acts on the answer.
 */
#include "ui/run_feedback.h"

#include "platform/framework/cdialog.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/cwnd.h"
#include "platform/framework/message_box.h"
#include "res/resource.h"
#include "res/string_table.h"
#include "ui/open_failure_detail.h"
#include "ui/run_window.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace kelvara::ui {

void showProgress(RunWindow& dialog, unsigned done, unsigned total) {
    // A control that is absent or of another class makes the cast null, and the call then does
    // nothing.
    if (auto* bar = qobject_cast<QProgressBar*>(dialog.window().GetDlgItem(IDC_PROGRESS))) {
        // The range goes first because QProgressBar ignores a value outside its current range:
        // after a run of 3, a value of 5 of 8 would be dropped.
        bar->setRange(0, static_cast<int>(total));
        bar->setValue(static_cast<int>(done));
        framework::paintNow(bar);
    }
}

void runErrorBox(RunWindow& dialog, const std::string& text, const std::string& detail) {
    framework::MessageBoxRequest box =
        framework::requestFromType(framework::MB_ICONSTOP | framework::MB_OK);
    box.caption = "Error";
    box.text = text;
    box.detail = detail;
    dialog.window().MessageBox(std::move(box));
}

void portsErrorBox(RunWindow& dialog, framework::MessageBoxRequest box) {
    box.caption = "Error";
    box.icon = framework::MessageIcon::Stop;
    box.extraLabel = res::loadString(IDS_MIDIPORTS);
    if (dialog.window().MessageBox(std::move(box)) == framework::IDEXTRA)
        dialog.openPortsAfterRun();
}

void portRefusedBox(RunWindow& dialog, exchange::PortDirection direction, const std::string& text) {
    framework::MessageBoxRequest box;
    box.text = text;
    OpenFailureDetail openFailure = openFailureDetail(direction);
    box.detail = std::move(openFailure.advice);
    box.technical = std::move(openFailure.technical);
    portsErrorBox(dialog, std::move(box));
}

void pumpWaitingMessages() {
    // A quit request (QEvent::Quit) handled here tells every running event
    // loop to end; the dialog's modal loop is below the run's handler on the
    // stack, so it ends only once the run has returned.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace kelvara::ui
