#include "platform/framework/dialog_button.h"

#include <QShortcutEvent>

namespace kelvara::framework {

DialogButton::DialogButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

bool DialogButton::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        // The focus stays where it is, as with Qt's own click; two controls
        // with the same key are left to Qt, which moves the focus between
        // them.
        if (shortcut->key() == this->shortcut() && !shortcut->isAmbiguous()) {
            click();
            return true;
        }
    }
    return QPushButton::event(event);
}

}  // namespace kelvara::framework
