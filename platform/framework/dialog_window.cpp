#include "platform/framework/dialog_window.h"

#include "platform/framework/afx_constants.h"
#include "platform/framework/cdialog.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace kelvara::framework {

DialogWindow::DialogWindow(CDialog& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}

DialogWindow::~DialogWindow() = default;

void DialogWindow::reject() {
    m_owner.SendCommand(IDCANCEL);
}

void DialogWindow::accept() {
    m_owner.SendCommand(IDOK);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        m_owner.SendCommand(ID_HELP);
        return;
    }
    // Enter presses the focused push button, else the default one; Escape
    // rejects: QDialog already behaves as dialogs always have.
    QDialog::keyPressEvent(event);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    m_owner.showSystemMenu(event->globalPos());
    event->accept();
}

}  // namespace kelvara::framework
