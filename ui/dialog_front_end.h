// The retrieval run's view of the main dialog: its members and data
// exchange, its status line, Go and Stop, its message boxes, and a message
// pump that lets the dialog's handlers run nested inside the run.
#pragma once

#include "retrieval/retrieval_front_end.h"

class CRetrievalDlg;

class DialogFrontEnd final : public kelvara::retrieval::RetrievalFrontEnd {
  public:
    // Empties the progress bar: every Go starts from nothing.
    explicit DialogFrontEnd(CRetrievalDlg& dialog);

    bool store() override;
    void show() override;
    std::uint32_t startProgram() const override;
    std::uint32_t endProgram() const override;
    std::uint32_t saveAsProgram() const override;
    std::string destDir() const override;
    // The window menu's "&Verify Each Program".
    bool verifyEachProgram() const override;
    void setStatus(const std::string& text) override;
    // A box about a port that cannot be opened says what to check.
    void errorBox(const std::string& text) override;
    // The box's text as the run gives it, the program under it.
    void programErrorBox(const std::string& text, std::uint16_t program) override;
    void enableGo(bool enable) override;
    void enableStop(bool enable) override;

    // ui::pumpWaitingMessages(): Stop, About, Exit and the like run nested.
    void pump() override;
    void progress(unsigned done, unsigned total) override;
    // The box's text as the run gives it, the program, the file and the
    // reason under it.
    void fileOpenFailed(const std::string& text, std::uint16_t program, const std::string& fileName,
                        const std::string& reason) override;
    // "The folder ... does not exist. Create it?", Yes the default; No ends
    // the run before anything is asked of the device.
    bool createMissingFolder(const std::string& folder) override;
    // A box that says the ports loop back and where to choose others.
    void requestCameBack() override;

    void reportFileException(const CFileException& error) override;
    void reportOutOfMemory() override;

  private:
    CRetrievalDlg& m_dialog;
};
