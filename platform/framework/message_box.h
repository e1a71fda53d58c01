// Every message box of the program goes through showMessageBox(): a modal
// box with a caption, a text, an icon and one OK button. Tests install their
// own handler so that nothing waits on a modal box.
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
};

using MessageBoxHandler = std::function<void(const MessageBoxRequest&)>;

// Replaces the handler and returns the previous one; an empty handler
// restores the real, modal box.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// Shows the box and returns when it has been dismissed (always "OK").
void showMessageBox(const MessageBoxRequest& request);

// The icon bits of a message box type (MB_ICONSTOP and the like).
MessageIcon iconFromType(unsigned type);

// The framework's own prompts: owned by the active dialog, captioned with the
// application title, with the exclamation icon when the type asks for none.
void AfxMessageBox(const std::string& text, unsigned type = 0, unsigned helpId = 0,
                   const std::string& detail = {});

}  // namespace kelvara::framework
