// Dialog data exchange: moves values between a dialog's controls and its
// members, a store (save and validate) or a show. The first field rejected
// on a store is reported, gets the focus with its text selected, and ends
// the pass.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace kelvara::framework {

class CDialog;
class CWnd;

class CDataExchange {
  public:
    CDataExchange(CDialog* dialog, bool saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id);
    // Focuses and selects the last edit control prepared, then ends the pass.
    [[noreturn]] void Fail();

    const bool m_bSaveAndValidate;
    CDialog* const m_pDlgWnd;

  private:
    QWidget* m_lastControl = nullptr;
    bool m_lastIsEdit = false;
};

void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_Text(CDataExchange* pDX, int id, std::uint32_t& value);
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDV_MinMaxUInt(CDataExchange* pDX, std::uint32_t value, std::uint32_t min, std::uint32_t max);

}  // namespace kelvara::framework
