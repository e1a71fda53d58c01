#include "ui/run_feedback.h"

#include "platform/framework/cwnd.h"
#include "res/resource.h"
#include "ui/retrieval_dlg.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace kelvara::ui {

void showProgress(CRetrievalDlg& dialog, unsigned done, unsigned total) {
    if (auto* bar = qobject_cast<QProgressBar*>(dialog.GetDlgItem(IDC_PROGRESS))) {
        bar->setRange(0, static_cast<int>(total));
        bar->setValue(static_cast<int>(done));
        framework::paintNow(bar);
    }
}

void pumpWaitingMessages() {
    // A quit request (QEvent::Quit) handled here tells every running event
    // loop to end; the dialog's modal loop is below the run's handler on the
    // stack, so it ends only once the run has returned.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace kelvara::ui
