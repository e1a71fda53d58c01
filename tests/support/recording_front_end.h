// A retrieval front end for tests: fields as typed texts, and a log of
// everything the run asked of it, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file/file_exception.h"
#include "platform/framework/core/framework_strings.h"
#include "retrieval/retrieval_front_end.h"
#include "retrieval/run_inputs.h"
#include "retrieval/run_texts.h"

namespace kelvara::test {

class RecordingFrontEnd final : public retrieval::RetrievalFrontEnd {
  public:
    static constexpr char kTypedDestDir[] = "\\tmp\\";

  private:
    // What the last store left (before the first, the dialog's initial
    // values): first, so that the aliases below may name it.
    retrieval::RunInputs inputs_ = initialInputs();

  public:
    RecordingFrontEnd() = default;
    RecordingFrontEnd(const RecordingFrontEnd&) = delete;
    RecordingFrontEnd& operator=(const RecordingFrontEnd&) = delete;

    // The texts in the fields, by their options' names (retrieval::kRunFields):
    // the dialog's initial values, and a destination typed with backslashes,
    // as a user may type it ("\tmp\" is /tmp/). The dialog's own first folder
    // is the front end's (ui/settings.h), never the run's.
    std::map<std::string, std::string, std::less<>> typed = initialTexts();
    std::string& startText = typed["start"];
    std::string& endText = typed["end"];
    std::string& saveAsText = typed["save-as"];
    std::string& destText = typed["dest"];
    bool& verify = inputs_.verifyEachProgram;  // every program read twice
    // The programs in place of the range, as --programs gives them.
    std::vector<std::uint16_t>& programs = inputs_.programs;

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
        for (const retrieval::RunField& field : retrieval::kRunFields) {
            if (const auto prompt =
                    retrieval::storeField(inputs_, field, typed[std::string(field.option)])) {
                boxes.push_back("kelvara: " + *prompt);
                return false;
            }
        }
        return true;
    }
    void show() override {}
    const retrieval::RunInputs& inputs() const override { return inputs_; }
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
    static retrieval::RunInputs initialInputs() {
        retrieval::RunInputs inputs;
        inputs.destDir = kTypedDestDir;
        return inputs;
    }
    static std::map<std::string, std::string, std::less<>> initialTexts() {
        std::map<std::string, std::string, std::less<>> texts;
        for (const retrieval::RunField& field : retrieval::kRunFields) {
            texts[std::string(field.option)] = retrieval::fieldText(retrieval::RunInputs{}, field);
        }
        texts["dest"] = kTypedDestDir;
        return texts;
    }
};

}  // namespace kelvara::test
