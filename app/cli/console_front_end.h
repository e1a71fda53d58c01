// The retrieval run's front end on a terminal: the command line's values
// stand in for the dialog's fields, status texts go to standard output and
// message boxes to standard error after the program's name, a stop signal
// is Stop.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/cli/console_reports.h"
#include "app/cli/console_run_front_end.h"
#include "retrieval/field_limits.h"
#include "retrieval/retrieval_front_end.h"
#include "retrieval/run_texts.h"

namespace kelvara::cli {

// The texts typed for each field, as the dialog's fields would hold them on
// its first start; the folder, as with GNU's tools, is the current one.
struct FieldTexts {
    std::string startProgram = std::to_string(retrieval::kInitialStartProgram);
    std::string endProgram = std::to_string(retrieval::kInitialEndProgram);
    std::string saveAsProgram = std::to_string(retrieval::kInitialSaveAsProgram);
    std::string destDir;
};

class ConsoleFrontEnd final : public ConsoleRunFrontEnd<retrieval::RetrievalFrontEnd> {
  public:
    ConsoleFrontEnd(FieldTexts fields, std::FILE* out, std::FILE* err, ConsoleReports reports);

    bool store() override;
    std::uint32_t startProgram() const override { return startProgram_; }
    std::uint32_t endProgram() const override { return endProgram_; }
    std::uint32_t saveAsProgram() const override { return saveAsProgram_; }
    std::string destDir() const override { return destDir_; }
    bool verifyEachProgram() const override { return verify_; }
    // --verify: every program read twice.
    void setVerifyEachProgram(bool verify) { verify_ = verify; }
    // "Program #2: User alogrithm data not received.": the box's text, and
    // the program it was about, as the dialog's box names it.
    void programErrorBox(const std::string& text, std::uint16_t program) override;
    // With the status texts left out (--quiet), every program not saved is
    // named with its reason on standard error.
    void programFailed(const std::string& text) override;
    void fileOpenFailed(const std::string& text, std::uint16_t program, const std::string& fileName,
                        const std::string& reason) override;
    // A missing destination folder is refused unless asked for (--parents).
    bool createMissingFolder(const std::string& folder) override;
    void setCreatesMissingFolder(bool creates) { createsFolder_ = creates; }
    void requestCameBack() override;
    void otherPortsMayHoldTheDevice() override;
    void reportFileException(const CFileException& error) override;
    void reportOutOfMemory() override;

  private:
    // A rejected value's prompt names its option: "--start: Please enter a
    // positive integer.".
    bool storeNumber(const char* option, const std::string& text, std::uint32_t& member,
                     retrieval::FieldRange range);

    FieldTexts fields_;

    // The members, with the dialog's initial values.
    std::uint32_t startProgram_ = retrieval::kInitialStartProgram;
    std::uint32_t endProgram_ = retrieval::kInitialEndProgram;
    std::uint32_t saveAsProgram_ = retrieval::kInitialSaveAsProgram;
    std::string destDir_;
    bool createsFolder_ = false;
    bool verify_ = false;
};

}  // namespace kelvara::cli
