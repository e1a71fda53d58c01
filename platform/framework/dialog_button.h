// The push button the dialogs are built with: its access key (Alt and the
// underlined letter) clicks it at once. Qt's own buttons answer the key with
// an animated click that fires a tenth of a second later, from a timer: a
// handler that pumps messages between long waits (the retrieval run) has
// moved on by then, so the press would act one step late or not at all.
#pragma once

#include <QPushButton>

namespace kelvara::framework {

class DialogButton final : public QPushButton {
  public:
    DialogButton(const QString& text, QWidget* parent);

  protected:
    bool event(QEvent* event) override;
};

}  // namespace kelvara::framework
