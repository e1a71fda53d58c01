#include "platform/framework/data_exchange.h"

#include "platform/framework/cdialog.h"
#include "platform/framework/core/framework_strings.h"
#include "platform/framework/core/number_exchange.h"
#include "platform/framework/data_exchange_failure.h"
#include "platform/framework/message_box.h"

#include <QLineEdit>

namespace kelvara::framework {

QWidget* CDataExchange::PrepareCtrl(int id) {
    m_lastControl = m_pDlgWnd->GetDlgItem(id);
    m_lastIsEdit = false;
    return m_lastControl;
}

QWidget* CDataExchange::PrepareEditCtrl(int id) {
    PrepareCtrl(id);
    m_lastIsEdit = true;
    return m_lastControl;
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_lastControl) {
        m_lastControl->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(m_lastControl); edit && m_lastIsEdit)
            edit->selectAll();
    }
    throw DataExchangeFailure{};
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    if (!control.IsAttached())
        control.Attach(pDX->PrepareCtrl(id));
}

namespace {

// Repeated shows must not flicker the controls: write only what changed.
// What changed is painted at once: the caller may go on to block the thread
// (the retrieval run waits for the device between its message pumps), and
// the text must be on the screen while it waits.
void showText(QWidget* control, const std::string& text) {
    if (controlText(control) != text) {
        setControlText(control, text);
        paintNow(control);
    }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int id, std::uint32_t& value) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        showText(control, std::to_string(value));
        return;
    }
    const auto parsed = parseNumberField(controlText(control));
    if (!parsed) {
        AfxMessageBox(kPositiveIntegerPrompt, MB_ICONEXCLAMATION, kPositiveIntegerPromptId);
        pDX->Fail();
    }
    value = *parsed;
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = controlText(control);
    else
        showText(control, value);
}

void DDV_MinMaxUInt(CDataExchange* pDX, std::uint32_t value, std::uint32_t min, std::uint32_t max) {
    if (!pDX->m_bSaveAndValidate || (value >= min && value <= max))
        return;
    AfxMessageBox(rangePrompt(min, max), MB_ICONEXCLAMATION, kIntegerRangePromptId);
    pDX->Fail();
}

}  // namespace kelvara::framework
