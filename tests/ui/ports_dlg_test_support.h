// The ports dialog as its tests drive it: a script that acts on the dialog
// once it is up, its widgets, and choices made as a user makes them.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <utility>

#include "platform/framework/core/afx_constants.h"
#include "res/resource.h"
#include "ui/ports_dlg.h"

namespace kelvara::testing {

// Runs `act` once, on the ports dialog once it is up; `act` closes it.
class PortsDialogScript {
  public:
    explicit PortsDialogScript(std::function<void(CPortsDlg&)> act) : m_act(std::move(act)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    int shown = 0;

  private:
    void poll() {
        auto* ports = dynamic_cast<CPortsDlg*>(kelvara::framework::CDialog::activeModalDialog());
        if (!ports || !ports->GetSafeHwnd() || !ports->GetSafeHwnd()->isVisible())
            return;
        ++shown;
        m_timer.stop();
        m_act(*ports);
    }
    std::function<void(CPortsDlg&)> m_act;
    QTimer m_timer;
};

inline QComboBox* driverBox(CPortsDlg& dlg) {
    return qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_PORTS_DRIVER));
}
inline QListWidget* list(CPortsDlg& dlg, int id) {
    return qobject_cast<QListWidget*>(dlg.GetDlgItem(id));
}
inline QStringList rows(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// As a user does it: the keyboard on the drop-down list.
inline void chooseDriver(CPortsDlg& dlg, int index) {
    QComboBox* box = driverBox(dlg);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
}

}  // namespace kelvara::testing
