// A send of program files as the main dialog shows it: the status line and
// the progress bar follow the files, Go is greyed and Stop works while they
// go out, and the files that cannot be sent are named together in one box
// before the question that names the programs the others will replace.
#pragma once

#include "restore/send_front_end.h"
#include "ui/dialog_run_front_end.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kelvara::ui {

class DialogSendFrontEnd final : public DialogRunFrontEnd<restore::SendFrontEnd> {
  public:
    // `chosen`: how many files the user picked. Empties the progress bar.
    DialogSendFrontEnd(RunWindow& dialog, std::size_t chosen);

    void show() override;

    // While the files are being checked, a reason is kept for the one box
    // of refused files; after that, a box at once.
    void errorBox(const std::string& text) override;
    // The box of refused files, if any, then the question (Send, Cancel;
    // Cancel is the default).
    bool confirm(const std::vector<restore::PlannedFile>& files) override;

    // The box of refused files when the send ended without asking (every
    // file refused); nothing when it has been shown.
    void reportRefusals();

  private:
    std::size_t m_chosen;
    bool m_checking = true;
    std::vector<std::string> m_refused;
};

}  // namespace kelvara::ui
