// What a retrieval run needs of whoever started it besides what every run
// needs (run_front_end.h): the run's inputs (run_inputs.h) and their data
// exchange, and the boxes only a retrieval shows. The dialog and the
// command line each implement it, so both drive one and the same run
// (retrieval_run.h).
#pragma once

#include <cstdint>
#include <string>

#include "exchange/run_front_end.h"
#include "retrieval/run_inputs.h"
#include "retrieval/run_texts.h"

class CFileException;

namespace kelvara::retrieval {

class RetrievalFrontEnd : public exchange::RunFrontEnd {
  public:
    // Data exchange. store() moves the fields into inputs() and judges them;
    // after the first rejected field it has shown that field's prompt and
    // returns false. show() writes every member back, the status among them.
    virtual bool store() = 0;

    // The run's inputs as they stand at the moment of the call: as the last
    // store left them (the dialog's Exit may store them again during a run).
    // The verify setting is read once, as the run begins.
    virtual const RunInputs& inputs() const = 0;

    // A box about one program of the range, which is not saved (its
    // user-algorithm packet did not come): errorBox() by default; front ends
    // that can say more name the program.
    virtual void programErrorBox(const std::string& text, std::uint16_t program) {
        (void)program;
        errorBox(text);
    }

    // A program the run did not save (comparing: did not find the same as
    // its file) for a reason its status text gives, once that status has
    // been shown: `text` says it again in a line that names the program
    // ("Program #2: Invalid data received."). The status line says it
    // already, so by default nothing more is said; a front end that leaves
    // the status texts out says it here. A missing packet and a file that
    // cannot be opened have their own boxes, which name the program.
    virtual void programFailed(const std::string& text) { (void)text; }

    // A program file that cannot be opened: the box `text` ("Unable to open
    // output file") as errorBox() shows it, by default, with the program,
    // the file's full path and the system's reason (such as "No such file
    // or directory") for front ends that can say more.
    virtual void fileOpenFailed(const std::string& text, std::uint16_t program,
                                const std::string& fileName, const std::string& reason) {
        (void)program;
        (void)fileName;
        (void)reason;
        errorBox(text);
    }

    // A second program file in the folder of one that could not be opened
    // cannot be opened either (the folder was removed during the run, or
    // takes no more files): the run ends after this one message instead of
    // one for every program left. As fileOpenFailed() by default; front
    // ends that can say more tell that the run ends here.
    virtual void fileOpenFailedAgain(const std::string& text, std::uint16_t program,
                                     const std::string& fileName, const std::string& reason) {
        fileOpenFailed(text, program, fileName, reason);
    }

    // The destination folder does not exist (`folder`: its full path), and
    // nothing was asked of the device yet. True: create it, and the folders
    // above it that are missing, and go on. By default it is refused, with
    // its path, and the run ends.
    virtual bool createMissingFolder(const std::string& folder) {
        errorBox(texts::destinationRefused(folder, "does not exist"));
        return false;
    }

    // The reply wait ended with no response while what came back was the
    // run's own request: the output reaches the input, not the device (a
    // loopback port such as a "Midi Through"), and the user should choose
    // the device's ports. Called once the status "No response from MIDI
    // device" has been shown; by default nothing is said.
    virtual void requestCameBack() {}

    // The framework's reports of an exception that ended the run, shown
    // after the run has released everything: a file error in the file
    // class's words, and an allocation failure as "Out of memory.".
    virtual void reportFileException(const CFileException& error) = 0;
    virtual void reportOutOfMemory() = 0;
};

}  // namespace kelvara::retrieval
