#include "ui/dialog_send_front_end.h"

#include "platform/framework/afx_constants.h"
#include "res/send_dialog_texts.h"
#include "restore/send_plan.h"
#include "ui/retrieval_dlg.h"

using namespace kelvara::framework;

DialogSendFrontEnd::DialogSendFrontEnd(CRetrievalDlg& dialog, std::size_t chosen)
    : DialogRunFrontEnd(dialog), m_chosen(chosen) {}

void DialogSendFrontEnd::errorBox(const std::string& text) {
    if (m_checking) {
        m_refused.push_back(text);
        return;
    }
    DialogRunFrontEnd::errorBox(text);
}

bool DialogSendFrontEnd::confirm(const std::vector<kelvara::restore::PlannedFile>& files) {
    reportRefusals();
    return m_dialog.MessageBox(kelvara::restore::confirmationText(files),
                               kelvara::res::kSendConfirmCaption,
                               MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
                               kelvara::res::kSendConfirmDetail) == IDOK;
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
