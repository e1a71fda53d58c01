#include "platform/framework/dialog_window.h"

#include "platform/framework/cdialog.h"
#include "platform/framework/core/afx_constants.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>

#include <algorithm>

namespace kelvara::framework {

DialogWindow::DialogWindow(CDialog& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}

DialogWindow::~DialogWindow() {
    while (!controls.empty()) controls.pop_back();
}

void DialogWindow::reject() {
    m_owner.SendCommand(IDCANCEL);
}

void DialogWindow::accept() {
    m_owner.SendCommand(IDOK);
}

namespace {

bool isEnter(const QEvent& event) {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

void DialogWindow::watchKeys(QWidget& control) {
    control.installEventFilter(this);
}

// A push button with the focus takes Enter itself, before the window sees it.
bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (enterIgnored && isEnter(*event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void DialogWindow::fitMinimumToText() {
    const QLayout* rows = layout();
    if (!rows)
        return;
    int moreLines = 0;
    for (const QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->wordWrap() && !label->isHidden())
            moreLines += std::max(
                0, label->heightForWidth(label->width()) - label->minimumSizeHint().height());
    const QSize least = rows->totalMinimumSize() + QSize(0, moreLines);
    if (least != minimumSize())
        setMinimumSize(least);
}

// A new text (LayoutRequest) or a new width may need more lines.
bool DialogWindow::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        fitMinimumToText();
    return handled;
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    if (enterIgnored && isEnter(*event))
        return;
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
