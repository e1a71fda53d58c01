// The retrieval run's front end on a terminal: the command line's values
// stand in for the dialog's fields, status texts go to standard output and
// message boxes to standard error, Ctrl-C is Stop.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "retrieval/retrieval_front_end.h"

namespace kelvara::cli {

// The texts typed for each field, as the dialog's fields would hold them.
struct FieldTexts {
    std::string startProgram = "1";
    std::string endProgram = "1";
    std::string saveAsProgram = "0";
    std::string destDir = "\\tmp\\";
};

class ConsoleFrontEnd final : public retrieval::RetrievalFrontEnd {
  public:
    ConsoleFrontEnd(FieldTexts fields, std::FILE* out, std::FILE* err, bool showProgress);

    bool store() override;
    void show() override;
    std::uint32_t startProgram() const override { return startProgram_; }
    std::uint32_t endProgram() const override { return endProgram_; }
    std::uint32_t saveAsProgram() const override { return saveAsProgram_; }
    std::string destDir() const override { return destDir_; }
    void setStatus(const std::string& text) override { status_ = text; }
    void errorBox(const std::string& text) override;
    void enableGo(bool) override {}
    void enableStop(bool) override {}
    void pump() override;
    void progress(unsigned done, unsigned total) override;
    void reportFileException(const CFileException& error) override;
    void reportOutOfMemory() override;

    // Asks the run to stop after the program in hand; safe to call from a
    // signal handler (the next pump passes it on to the run).
    static void requestStop();

  private:
    bool storeNumber(const std::string& text, std::uint32_t& member, std::uint32_t min,
                     std::uint32_t max);
    void prompt(const std::string& text);

    FieldTexts fields_;
    std::FILE* out_;
    std::FILE* err_;
    bool showProgress_;

    // The members, with the dialog's initial values.
    std::uint32_t startProgram_ = 1;
    std::uint32_t endProgram_ = 1;
    std::uint32_t saveAsProgram_ = 0;
    std::string destDir_ = "\\tmp\\";
    std::string status_ = "Ready.";
    std::string shownStatus_ = "Ready.";
};

}  // namespace kelvara::cli
