// The dialogs' lists: a drop-down list (CComboBox) and a list (CListBox),
// each holding text entries of which one may be chosen. Entries are counted
// from 0; -1 is "none chosen". Choosing an entry in code tells nobody; the
// user choosing one reaches the dialog as OnSelectionChange(id).
#pragma once

#include "platform/framework/cwnd.h"

#include <string>

namespace kelvara::framework {

class CComboBox : public CWnd {
  public:
    int AddString(const std::string& text);  // the new entry's index
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    void SetCurSel(int index);
    std::string GetText(int index) const;
};

class CListBox : public CWnd {
  public:
    int AddString(const std::string& text);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    void SetCurSel(int index);
    std::string GetText(int index) const;
};

}  // namespace kelvara::framework
