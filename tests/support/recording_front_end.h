// A retrieval front end for tests: fields as typed texts, and a log of
// everything the run asked of it, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file/file_exception.h"
#include "platform/framework/core/framework_strings.h"
#include "platform/framework/core/number_exchange.h"
#include "retrieval/field_limits.h"
#include "retrieval/retrieval_front_end.h"
#include "retrieval/run_texts.h"

namespace kelvara::test {

class RecordingFrontEnd final : public retrieval::RetrievalFrontEnd {
  public:
    static constexpr char kTypedDestDir[] = "\\tmp\\";

    // The texts in the fields; the dialog's initial values, and a
    // destination typed with backslashes, as a user may type it ("\tmp\" is
    // /tmp/). The dialog's own first folder is the front end's
    // (ui/destination_memory.h), never the run's.
    std::string startText = std::to_string(retrieval::kInitialStartProgram);
    std::string endText = std::to_string(retrieval::kInitialEndProgram);
    std::string saveAsText = std::to_string(retrieval::kInitialSaveAsProgram);
    std::string destText = kTypedDestDir;
    bool verify = false;  // every program read twice

    // Called at every pump with the number of pumps so far (1 for the first).
    std::function<void(unsigned)> onPump;
    // Called at every status change with the new text.
    std::function<void(const std::string&)> onStatus;

    std::vector<std::string> statuses;  // every text set, in order
    std::vector<std::string> boxes;     // "Error: ..." and the framework's prompts
    std::vector<std::string> events;    // "ports opened", "active 1", "pump", "file error ..."
    std::string status = retrieval::texts::kReady;
    bool goEnabled = true;
    bool stopEnabled = false;
    unsigned pumps = 0;

    bool store() override {
        if (!storeNumber(startText, start_, retrieval::kProgramRange) ||
            !storeNumber(endText, end_, retrieval::kProgramRange) ||
            !storeNumber(saveAsText, saveAs_, retrieval::kSaveAsRange)) {
            return false;
        }
        dest_ = destText;
        return true;
    }
    void show() override {}
    bool verifyEachProgram() const override { return verify; }
    std::uint32_t startProgram() const override { return start_; }
    std::uint32_t endProgram() const override { return end_; }
    std::uint32_t saveAsProgram() const override { return saveAs_; }
    std::string destDir() const override { return dest_; }
    void setStatus(const std::string& text) override {
        status = text;
        statuses.push_back(text);
        if (onStatus) {
            onStatus(text);
        }
    }
    void errorBox(const std::string& text) override { boxes.push_back("Error: " + text); }
    void portsOpened() override { events.push_back("ports opened"); }
    // As the dialog's Go and Stop follow it.
    void runActive(bool active) override {
        goEnabled = !active;
        stopEnabled = active;
        events.push_back(active ? "active 1" : "active 0");
    }
    void pump() override {
        ++pumps;
        events.push_back("pump");
        if (onPump) {
            onPump(pumps);
        }
    }
    void reportFileException(const CFileException& error) override {
        boxes.push_back("kelvara: " + error.reportText());
        events.push_back("file error");
    }
    void fileOpenFailed(const std::string& text, std::uint16_t program, const std::string& fileName,
                        const std::string& reason) override {
        boxes.push_back("Error: " + text);
        events.push_back("open failed: #" + std::to_string(program) + " " + fileName + ": " +
                         reason);
    }
    void fileOpenFailedAgain(const std::string& text, std::uint16_t program,
                             const std::string& fileName, const std::string& reason) override {
        boxes.push_back("Error: " + text);
        events.push_back("open failed again: #" + std::to_string(program) + " " + fileName + ": " +
                         reason);
    }
    // Answered with createFolders; the folder asked about is kept.
    bool createMissingFolder(const std::string& folder) override {
        if (!createFolders) {
            return RetrievalFrontEnd::createMissingFolder(folder);
        }
        events.push_back("create " + folder);
        return true;
    }
    bool createFolders = false;
    void requestCameBack() override { events.push_back("request came back"); }
    void reportOutOfMemory() override {
        boxes.push_back(std::string("kelvara: ") + framework::kOutOfMemory);
    }

  private:
    bool storeNumber(const std::string& text, std::uint32_t& member, retrieval::FieldRange range) {
        const std::optional<std::uint32_t> value = framework::parseNumberField(text);
        if (!value) {
            boxes.push_back(std::string("kelvara: ") + framework::kPositiveIntegerPrompt);
            return false;
        }
        member = *value;
        if (member < range.min || member > range.max) {
            boxes.push_back("kelvara: " + framework::rangePrompt(range.min, range.max));
            return false;
        }
        return true;
    }

    std::uint32_t start_ = retrieval::kInitialStartProgram;
    std::uint32_t end_ = retrieval::kInitialEndProgram;
    std::uint32_t saveAs_ = retrieval::kInitialSaveAsProgram;
    std::string dest_ = kTypedDestDir;
};

}  // namespace kelvara::test
