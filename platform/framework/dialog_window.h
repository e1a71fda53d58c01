// The Qt window behind a CDialog: turns Escape, the close box, Enter, F1 and
// the right-click menu into the dialog's commands, and can let Enter do
// nothing for a while. Internal to the framework.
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

    // The controls, deleted before the window itself, the last first: a
    // button box's buttons (which Qt counts as its children) go before it.
    std::vector<std::unique_ptr<QWidget>> controls;

    // Escape and the close box (QDialog routes both here).
    void reject() override;
    void accept() override;

    // While set, Enter and Return do nothing anywhere in the window: not the
    // default button, nor the push button that has the focus. Each control
    // is watched for it (watchKeys) as it is created.
    bool enterIgnored = false;
    void watchKeys(QWidget& control);

    // A resizable window's least size: what its rows need, with each
    // wrapped label given the lines its text takes at the width it has, so
    // that no line is ever cut off. Kept up to date as the window's size
    // and texts change.
    void fitMinimumToText();

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CDialog& m_owner;
};

}  // namespace kelvara::framework
