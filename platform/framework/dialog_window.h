// The Qt window behind a CDialog: turns Escape, the close box, Enter, F1 and
// the right-click menu into the dialog's commands. Internal to the framework.
#pragma once

#include <QDialog>

#include <memory>
#include <vector>

namespace kelvara::framework {

class CDialog;

class DialogWindow final : public QDialog {
  public:
    DialogWindow(CDialog& owner, QWidget* parent);
    ~DialogWindow() override;

    // The controls, deleted before the window itself.
    std::vector<std::unique_ptr<QWidget>> controls;

    // Escape and the close box (QDialog routes both here).
    void reject() override;
    void accept() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    CDialog& m_owner;
};

}  // namespace kelvara::framework
