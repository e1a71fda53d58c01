/*
 * Gives combo boxes and list boxes the same index-based interface over their Qt widgets. Each call
 * looks the widget up afresh through comboOf or listOf, so a control that is unattached, destroyed
 * or of another type yields -1, 0 or an empty string, and changes to it do nothing. Changes made
 * here block the widget's signals, so handlers connected to them do not mistake them for the
 * user's choice.
 */
#include "platform/framework/list_controls.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace kelvara::framework {
namespace {

QComboBox* comboOf(const CWnd& wnd) {
    // qobject_cast gives null both for a null widget and for one of another class, so callers need
    // a single test.
    return qobject_cast<QComboBox*>(wnd.GetSafeHwnd());
}

QListWidget* listOf(const CWnd& wnd) {
    return qobject_cast<QListWidget*>(wnd.GetSafeHwnd());
}

}  // namespace

int CComboBox::AddString(const std::string& text) {
    QComboBox* combo = comboOf(*this);
    if (!combo)
        return -1;
    // Qt selects the first item added to an empty combo box, which would otherwise signal a change
    // of index.
    const QSignalBlocker quiet(combo);
    combo->addItem(QString::fromStdString(text));
    return combo->count() - 1;
}

void CComboBox::ResetContent() {
    if (QComboBox* combo = comboOf(*this)) {
        const QSignalBlocker quiet(combo);
        combo->clear();
    }
}

int CComboBox::GetCount() const {
    const QComboBox* combo = comboOf(*this);
    return combo ? combo->count() : 0;
}

int CComboBox::GetCurSel() const {
    const QComboBox* combo = comboOf(*this);
    return combo ? combo->currentIndex() : -1;
}

void CComboBox::SetCurSel(int index) {
    if (QComboBox* combo = comboOf(*this)) {
        const QSignalBlocker quiet(combo);
        // An index of -1 clears the selection.
        combo->setCurrentIndex(index);
    }
}

std::string CComboBox::GetText(int index) const {
    const QComboBox* combo = comboOf(*this);
    return combo ? combo->itemText(index).toStdString() : std::string();
}

int CListBox::AddString(const std::string& text) {
    QListWidget* list = listOf(*this);
    if (!list)
        return -1;
    const QSignalBlocker quiet(list);
    list->addItem(QString::fromStdString(text));
    return list->count() - 1;
}

void CListBox::ResetContent() {
    if (QListWidget* list = listOf(*this)) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
}

int CListBox::GetCount() const {
    const QListWidget* list = listOf(*this);
    return list ? list->count() : 0;
}

int CListBox::GetCurSel() const {
    const QListWidget* list = listOf(*this);
    return list ? list->currentRow() : -1;
}

void CListBox::SetCurSel(int index) {
    if (QListWidget* list = listOf(*this)) {
        const QSignalBlocker quiet(list);
        list->setCurrentRow(index);
        // item() is null for an index outside the list, such as -1, and then there is nothing to
        // scroll to.
        if (QListWidgetItem* item = list->item(index))
            list->scrollToItem(item);
    }
}

std::string CListBox::GetText(int index) const {
    const QListWidget* list = listOf(*this);
    const QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

}  // namespace kelvara::framework
