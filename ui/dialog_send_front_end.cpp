/*
 * Gathers the reasons files are refused while they are being checked, shows them in one box, then
 * asks about the files that remain. Errors queue up until reportRefusals() first runs, whether
 * from confirm() or on its own when a send ends without a question. From then on each error gets a
 * box at once.
 */
#include "ui/dialog_send_front_end.h"

#include <set>

#include "platform/framework/cdialog.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/message_box.h"
#include "res/send_dialog_texts.h"
#include "restore/send_plan.h"

using namespace kelvara::framework;

namespace kelvara::ui {

DialogSendFrontEnd::DialogSendFrontEnd(RunWindow& dialog, std::size_t chosen)
    : DialogRunFrontEnd(dialog), m_chosen(chosen) {}

// The status line alone: the fields keep what is typed in them.
void DialogSendFrontEnd::show() {
    m_dialog.showStatus();
}

void DialogSendFrontEnd::errorBox(const std::string& text) {
    if (m_checking) {
        m_refused.push_back(text);
        return;
    }
    DialogRunFrontEnd::errorBox(text);
}

bool DialogSendFrontEnd::confirm(const std::vector<restore::PlannedFile>& files) {
    reportRefusals();
    MessageBoxRequest question = requestFromType(MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    question.caption = res::kSendConfirmCaption;
    // A bank is one file of several programs: the question counts files,
    // the detail programs.
    std::set<std::string> chosen;
    for (const restore::PlannedFile& file : files) chosen.insert(file.file);
    question.text = res::sendQuestion(chosen.size()) + "\n" + restore::confirmationText(files);
    question.detail = res::sendConfirmDetail(files.size());
    question.okLabel = res::kSendButton;
    return m_dialog.window().MessageBox(std::move(question)) == IDOK;
}

void DialogSendFrontEnd::reportRefusals() {
    // Ended before the early return, so that an error met while sending gets its own box even when
    // no file was refused.
    m_checking = false;
    if (m_refused.empty())
        return;
    std::string text;
    for (const std::string& reason : m_refused) text += (text.empty() ? "" : "\n\n") + reason;
    // With 3 files picked and 2 refused, the detail is made from 2 and 3; for a single file the
    // reason says enough.
    const std::string detail =
        m_chosen > 1 ? res::filesRefused(m_refused.size(), m_chosen) : std::string();
    // Emptied so that a call after confirm() finds nothing to repeat.
    m_refused.clear();
    m_dialog.window().MessageBox(text, "Error", MB_ICONSTOP | MB_OK, detail);
}

}  // namespace kelvara::ui
