// The retrieval run's front end on a terminal: the command line's values
// stand in for the dialog's fields, status texts go to standard output and
// message boxes to standard error after the program's name, a stop signal
// is Stop.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/console_reports.h"
#include "app/cli/console_run_front_end.h"
#include "retrieval/retrieval_front_end.h"
#include "retrieval/run_texts.h"

namespace kelvara::cli {

// The texts given for the run's fields, each under the long option that
// stands in for it (retrieval::kRunFields). A field given none keeps the
// dialog's first value; the folder, as with GNU's tools, is the current one.
using FieldTexts = std::map<std::string, std::string, std::less<>>;

class ConsoleFrontEnd final : public ConsoleRunFrontEnd<retrieval::RetrievalFrontEnd> {
  public:
    ConsoleFrontEnd(FieldTexts fields, std::FILE* out, std::FILE* err, ConsoleReports reports);

    // The dialog's data exchange in its order; only the first rejected
    // field is reported, and its prompt names its option: "--start: Please
    // enter a positive integer.".
    bool store() override;
    const retrieval::RunInputs& inputs() const override { return inputs_; }
    // --verify: every program read twice.
    void setVerifyEachProgram(bool verify) { inputs_.verifyEachProgram = verify; }
    // --programs: these programs in place of the range.
    void setPrograms(std::vector<std::uint16_t> programs) {
        inputs_.programs = std::move(programs);
    }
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
    void reportFileException(const CFileException& error) override;
    void reportOutOfMemory() override;

  private:
    FieldTexts fields_;
    retrieval::RunInputs inputs_;
    bool createsFolder_ = false;
};

}  // namespace kelvara::cli
