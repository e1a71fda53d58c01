/*
 * Turns a request into a QMessageBox and the pressed button into an ID code. showMessageBox()
 * gives the request to the installed handler or, when there is none, to showModalBox(), then
 * limits the answer of a Yes/No or OK-only box to the codes such a box can give. The type
 * functions read MB_ bits one masked group at a time. AfxMessageBox() finds owner and caption
 * itself and drops the answer.
 */
#include "platform/framework/message_box.h"

#include "platform/framework/cdialog.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/core/application_title.h"
#include "platform/framework/core/help_location.h"
#include "platform/framework/cwinapp.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kelvara::framework {
namespace {

// Built on first use and empty until a handler is installed; empty selects the real box.
MessageBoxHandler& handler() {
    static MessageBoxHandler current;
    return current;
}

// F1 while the box is up asks for help on the box's subject.
class HelpfulMessageBox final : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;
    unsigned helpContext = 0;

  protected:
    // Plain F1 is consumed even without an application object, and the box stays up. F1 with Shift
    // or Ctrl goes to Qt like other keys.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
            if (CWinApp* app = AfxGetApp())
                helpContext ? app->WinHelp(helpContext) : app->OnHelp();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

QMessageBox::Icon toQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
    }
    // Reached by None, and by a value outside the enumeration.
    return QMessageBox::NoIcon;
}

int showModalBox(const MessageBoxRequest& request) {
    // Set at most one of yesNo and okCancel: yesNo is tested first here, okCancel first for the
    // defaults below.
    const QMessageBox::StandardButtons buttons = request.yesNo ? QMessageBox::Yes | QMessageBox::No
                                                 : request.okCancel
                                                     ? QMessageBox::Ok | QMessageBox::Cancel
                                                     : QMessageBox::Ok;
    HelpfulMessageBox box(toQt(request.icon), QString::fromStdString(request.caption),
                          QString::fromStdString(request.text), buttons, request.owner);
    if (request.okCancel) {
        box.setDefaultButton(request.cancelIsDefault ? QMessageBox::Cancel : QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else if (request.yesNo) {
        box.setDefaultButton(request.cancelIsDefault ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    // Texts carry file names: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    if (!request.detail.empty()) {
        box.setInformativeText(QString::fromStdString(request.detail));
        // Details break their lines themselves: a path on a line of its own
        // stays whole instead of being broken at its slashes.
        if (auto* detail = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            detail->setWordWrap(false);
    }
    // button() gives null when the box has no OK, so a label on a Yes/No question is ignored.
    if (!request.okLabel.empty() && box.button(QMessageBox::Ok))
        box.button(QMessageBox::Ok)->setText(QString::fromStdString(request.okLabel));
    // Beside OK, which stays the default and what Escape presses.
    QPushButton* extra = nullptr;
    if (!request.extraLabel.empty() && !request.okCancel && !request.yesNo) {
        extra = box.addButton(QString::fromStdString(request.extraLabel), QMessageBox::ActionRole);
        box.setDefaultButton(QMessageBox::Ok);
        // Beside a second button Qt no longer takes OK for Escape by itself, so it is named here.
        box.setEscapeButton(QMessageBox::Ok);
    }
    if (!request.technical.empty())
        box.setDetailedText(QString::fromStdString(request.technical));
    // Blocks the program's other windows too, not the owner alone.
    box.setWindowModality(Qt::ApplicationModal);
    // Must precede exec(), whose event loop delivers F1 to keyPressEvent().
    box.helpContext = request.helpContext;
    box.exec();
    // Compared by pointer, because a button added with its own text has no standard button value
    // for exec() to return.
    if (extra && box.clickedButton() == extra)
        return IDEXTRA;
    // Escape and the close box press the escape button, Cancel or No.
    if (request.yesNo)
        return box.clickedButton() == box.button(QMessageBox::Yes) ? IDYES : IDNO;
    return request.okCancel && box.clickedButton() != box.button(QMessageBox::Ok) ? IDCANCEL : IDOK;
}

}  // namespace

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler next) {
    // The old handler is moved out to the caller, who can pass it back later to restore it.
    return std::exchange(handler(), std::move(next));
}

int showMessageBox(const MessageBoxRequest& request) {
    const MessageBoxHandler& current = handler();
    const int pressed = current ? current(request) : showModalBox(request);
    // A box with OK alone has no other answer, but its extra button.
    if (request.yesNo)
        return pressed == IDYES ? IDYES : IDNO;
    // Passed on unmapped, so a handler must itself answer IDOK or IDCANCEL here.
    if (request.okCancel)
        return pressed;
    // A handler's IDCANCEL becomes IDOK, and so does IDEXTRA when the request offered no extra
    // button.
    return pressed == IDEXTRA && !request.extraLabel.empty() ? IDEXTRA : IDOK;
}

MessageIcon iconFromType(unsigned type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONSTOP:
            return MessageIcon::Stop;
        case MB_ICONQUESTION:
            return MessageIcon::Question;
        case MB_ICONEXCLAMATION:
            return MessageIcon::Exclamation;
        case MB_ICONINFORMATION:
            return MessageIcon::Information;
        default:
            return MessageIcon::None;
    }
}

MessageBoxRequest requestFromType(unsigned type) {
    MessageBoxRequest request;
    request.icon = iconFromType(type);
    request.okCancel = (type & MB_TYPEMASK) == MB_OKCANCEL;
    request.yesNo = (type & MB_TYPEMASK) == MB_YESNO;
    // MB_DEFBUTTON2 counts only where there is a second button; with OK alone it is ignored.
    request.cancelIsDefault =
        (request.okCancel || request.yesNo) && (type & MB_DEFMASK) == MB_DEFBUTTON2;
    return request;
}

void AfxMessageBox(const std::string& text, unsigned type, unsigned helpId,
                   const std::string& detail) {
    QWidget* owner = nullptr;
    if (CDialog* active = CDialog::activeModalDialog())
        owner = active->GetSafeHwnd();
    else if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd)
        owner = app->m_pMainWnd->GetSafeHwnd();
    // Only the icon bits of the type are used: the request below leaves okCancel and yesNo false,
    // so the box has OK alone.
    MessageIcon icon = iconFromType(type);
    if (icon == MessageIcon::None)
        icon = MessageIcon::Exclamation;
    const CWinApp* app = AfxGetApp();
    // Zero must stay zero, without the base added, so that F1 falls back to OnHelp().
    const unsigned context = helpId ? kHelpPromptBase + helpId : 0;
    // Filled by position: the values must follow the order of MessageBoxRequest's fields.
    showMessageBox(
        {owner, app ? app->m_pszAppName : applicationTitle(), text, icon, context, detail});
}

}  // namespace kelvara::framework
