// The retrieval run's view of the main dialog: its members and data
// exchange and the boxes only a retrieval shows, beside what every run's
// view of it does (dialog_run_front_end.h).
#pragma once

#include "res/run_dialog_texts.h"
#include "retrieval/retrieval_front_end.h"
#include "ui/dialog_run_front_end.h"

namespace kelvara::ui {

class DialogFrontEnd final : public DialogRunFrontEnd<retrieval::RetrievalFrontEnd> {
  public:
    using DialogRunFrontEnd::DialogRunFrontEnd;

    // Stores the fields; the folder is kept for the next start only once
    // the run uses it (portsOpened).
    bool store() override;
    void show() override;
    // The dialog's members, as its data exchange leaves them.
    const retrieval::RunInputs& inputs() const override;
    // The box's text as the run gives it, the program under it.
    void programErrorBox(const std::string& text, std::uint16_t program) override;
    // The box's text as the run gives it, the program, the file and the
    // reason under it.
    void fileOpenFailed(const std::string& text, std::uint16_t program, const std::string& fileName,
                        const std::string& reason) override;
    // The second file of a folder that could not be opened: the box says
    // the run ends, and so does the status line.
    void fileOpenFailedAgain(const std::string& text, std::uint16_t program,
                             const std::string& fileName, const std::string& reason) override;
    // "The folder ... does not exist. Create it?", Yes the default; No ends
    // the run before anything is asked of the device (folderDeclined()).
    bool createMissingFolder(const std::string& folder) override;
    bool folderDeclined() const { return m_folderDeclined; }
    // The run has accepted the destination: it is the next start's.
    void portsOpened() override;
    // A box that says the ports loop back and where to choose others.
    void requestCameBack() override;

    void reportFileException(const CFileException& error) override;
    void reportOutOfMemory() override;

  private:
    // What OK on a box about `program` leads to, as things stand now.
    res::AfterTheBox afterTheBox(std::uint16_t program) const;

    bool m_folderDeclined = false;
};

}  // namespace kelvara::ui
