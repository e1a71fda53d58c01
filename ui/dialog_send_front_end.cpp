#include "ui/dialog_send_front_end.h"

#include "platform/framework/afx_constants.h"
#include "res/send_dialog_texts.h"
#include "restore/send_plan.h"
#include "ui/open_failure_detail.h"
#include "ui/retrieval_dlg.h"
#include "ui/run_feedback.h"

using namespace kelvara::framework;

DialogSendFrontEnd::DialogSendFrontEnd(CRetrievalDlg& dialog, std::size_t chosen)
    : m_dialog(dialog), m_chosen(chosen) {
    progress(0, 1);
}

void DialogSendFrontEnd::setStatus(const std::string& text) {
    m_dialog.m_status = text;
}

void DialogSendFrontEnd::show() {
    m_dialog.UpdateData(false);
}

void DialogSendFrontEnd::errorBox(const std::string& text) {
    if (m_checking) {
        m_refused.push_back(text);
        return;
    }
    m_dialog.MessageBox(text, "Error", MB_ICONSTOP | MB_OK, kelvara::ui::openFailureDetail(text));
}

void DialogSendFrontEnd::pump() {
    kelvara::ui::pumpWaitingMessages();
}

void DialogSendFrontEnd::progress(unsigned done, unsigned total) {
    kelvara::ui::showProgress(m_dialog, done, total);
}

bool DialogSendFrontEnd::confirm(const std::vector<kelvara::restore::PlannedFile>& files) {
    reportRefusals();
    return m_dialog.MessageBox(kelvara::restore::confirmationText(files),
                               kelvara::res::kSendConfirmCaption,
                               MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
                               kelvara::res::kSendConfirmDetail) == IDOK;
}

void DialogSendFrontEnd::sending(bool active) {
    m_dialog.m_goButton.EnableWindow(!active);
    m_dialog.m_stopButton.EnableWindow(active);
}

void DialogSendFrontEnd::reportRefusals() {
    m_checking = false;
    if (m_refused.empty())
        return;
    std::string text;
    for (const std::string& reason : m_refused) text += (text.empty() ? "" : "\n\n") + reason;
    const std::string detail =
        m_chosen > 1 ? kelvara::res::filesRefused(m_refused.size(), m_chosen) : std::string();
    m_refused.clear();
    m_dialog.MessageBox(text, "Error", MB_ICONSTOP | MB_OK, detail);
}
