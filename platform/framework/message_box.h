// Every message box of the program goes through showMessageBox(): a modal
// box with a caption, a text, an icon and one OK button, or OK and Cancel
// for a question. Tests install their own handler so that nothing waits on
// a modal box; it answers as the user would have.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace kelvara::framework {

enum class MessageIcon { None, Stop, Question, Exclamation, Information };

struct MessageBoxRequest {
    QWidget* owner = nullptr;  // the box is modal to it; may be null
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    unsigned helpContext = 0;  // what F1 opens while the box is up; 0: the dialog's
    std::string detail;        // a second paragraph under the text: what to do, where to look
    bool okCancel = false;     // OK and Cancel instead of OK alone
    bool yesNo = false;        // Yes and No instead (answers IDYES, IDNO)
    bool cancelIsDefault =
        false;  // Enter answers Cancel, or No (a question whose OK cannot be undone)
    // The OK button's text where a verb says better what it does ("&Send");
    // empty: the desktop's own "OK".
    std::string okLabel{};
    // A box with OK alone may offer one more step beside it ("MIDI
    // &Ports..."): pressing it answers IDEXTRA. Empty: no such button.
    std::string extraLabel{};
    // What the program was told, in the words of the layer that told it, for
    // those who want it: behind the box's "Show Details..." button.
    std::string technical{};
};

// The button pressed: IDOK, or IDCANCEL (Cancel, Escape, the close box); for
// a Yes/No question IDYES or IDNO (No, Escape, the close box); IDEXTRA for
// the extra button.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Replaces the handler and returns the previous one; an empty handler
// restores the real, modal box.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// Shows the box and returns when it has been dismissed, with the button
// pressed (IDOK for a box with OK alone, however it was closed, unless its
// extra button was pressed; IDNO for a Yes/No question that a handler
// answered with anything but IDYES).
int showMessageBox(const MessageBoxRequest& request);

// The icon bits of a message box type (MB_ICONSTOP and the like).
MessageIcon iconFromType(unsigned type);

// The request for a box of that type: its icon, its buttons, its default.
MessageBoxRequest requestFromType(unsigned type);

// The framework's own prompts: owned by the active dialog, captioned with the
// application title, with the exclamation icon when the type asks for none.
void AfxMessageBox(const std::string& text, unsigned type = 0, unsigned helpId = 0,
                   const std::string& detail = {});

}  // namespace kelvara::framework
