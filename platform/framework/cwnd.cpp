/*
 * Lets dialog code work on Qt widgets through CWnd, whose guarded pointer may be null, and keeps a
 * window menu as a plain list of items. Window text passes through controlText and setControlText,
 * which pick the Qt property by widget type. Both MessageBox overloads end in the one that takes a
 * request, where the owner is set.
 */
#include "platform/framework/cwnd.h"

#include "platform/framework/message_box.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace kelvara::framework {

std::string controlText(const QWidget* widget) {
    if (!widget)
        return {};
    QString text;
    // Types not listed here, a combo box for one, fall through to the window title.
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->text();
    else if (auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(widget))
        text = group->title();
    else
        text = widget->windowTitle();
    return text.toStdString();
}

void setControlText(QWidget* widget, const std::string& text) {
    if (!widget)
        return;
    const QString value = QString::fromStdString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(value);
    else
        widget->setWindowTitle(value);
}

void paintNow(QWidget* widget) {
    // repaint() draws before it returns, whereas update() would wait for an event loop that a
    // blocked thread does not run.
    if (widget && widget->isVisible())
        widget->repaint();
}

void CWnd::EnableWindow(bool enable) {
    if (!m_hWnd)
        return;
    const bool wasEnabled = m_hWnd->isEnabled();
    m_hWnd->setEnabled(enable);
    // isEnabled() also depends on the parents: enabling a control inside a disabled parent leaves
    // it disabled, so there is nothing new to paint.
    if (m_hWnd->isEnabled() != wasEnabled)
        paintNow(m_hWnd);
}

bool CWnd::IsWindowEnabled() const {
    return m_hWnd && m_hWnd->isEnabled();
}

bool CWnd::IsWindowVisible() const {
    return m_hWnd && m_hWnd->isVisible();
}

void CWnd::SetFocus() {
    if (m_hWnd)
        m_hWnd->setFocus(Qt::OtherFocusReason);
}

void CWnd::SetWindowText(const std::string& text) {
    setControlText(m_hWnd, text);
}

std::string CWnd::GetWindowText() const {
    return controlText(m_hWnd);
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, unsigned type,
                     const std::string& detail) {
    // The type settles the buttons and icon first; the texts are then filled into that request.
    MessageBoxRequest request = requestFromType(type);
    request.caption = caption;
    request.text = text;
    request.detail = detail;
    return MessageBox(std::move(request));
}

int CWnd::MessageBox(MessageBoxRequest request) {
    // Replaces an owner the caller may have set. The box belongs to the top-level window even when
    // this object wraps a child control.
    request.owner = m_hWnd ? m_hWnd->window() : nullptr;
    return showMessageBox(request);
}

void CMenu::AppendMenu(unsigned flags, unsigned id, std::string_view text) {
    // The separator flag wins over the rest: id and text are dropped and the entry gets id 0.
    if (flags & MF_SEPARATOR)
        m_items.push_back({0, {}, true, false, false});
    else
        m_items.push_back(
            {id, std::string(text), false, (flags & MF_GRAYED) != 0, (flags & MF_CHECKED) != 0});
}

void CMenu::CheckMenuItem(unsigned id, unsigned flags) {
    for (Item& item : m_items)
        if (!item.separator && item.id == id)
            item.checked = (flags & MF_CHECKED) != 0;
}

void CMenu::EnableMenuItem(unsigned id, unsigned flags) {
    for (Item& item : m_items)
        if (!item.separator && item.id == id)
            item.grayed = (flags & MF_GRAYED) != 0;
}

}  // namespace kelvara::framework
