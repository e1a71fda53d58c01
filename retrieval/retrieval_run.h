// The Go command: retrieves a range of programs from the device and writes
// one file per program, reporting each step through its front end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/gsp2101/gsp2101_model.h"
#include "retrieval/program_writer.h"
#include "retrieval/retrieval_front_end.h"

namespace kelvara::retrieval {

// How a run ended, for front ends that give it a meaning (the command line's
// exit status). The dialog ignores it.
struct RunOutcome {
    enum class Ending {
        StoreRejected,        // a field was rejected; its prompt has been shown
        RangeRejected,        // start greater than end
        OutputOpenFailed,     // texts::kOutputOpenFailed
        InputOpenFailed,      // texts::kInputOpenFailed
        DestinationRejected,  // texts::destinationRefused, before any request
        Completed,            // the counter passed the end of the range
        NoResponse,           // no reply within the time-out
        Disconnected,         // the device's port, its connection or the server went
        Stopped,              // Stop after a program
        FolderFailed,         // a second program file in one folder could not be opened
        FileError,            // a write or close failed; reported by the front end
        OutOfMemory,          // an allocation failed; reported by the front end
    };
    Ending ending = Ending::Completed;
    unsigned programsSaved = 0;
    // Programs the loop handled without saving them, in the order asked:
    // an invalid reply, a missing user-algorithm packet, lost bytes on
    // every attempt, a file that could not be opened, and the program that
    // got no response.
    std::vector<std::uint16_t> notSaved;
    // Why each of them was not saved, in the same order: a line that names
    // the program ("Program #2: Invalid data received.").
    std::vector<std::string> whyNotSaved;
    // A file error's or an allocation failure's report, when one ended the
    // run ("Disk full while accessing FILE.").
    std::string failure;
    unsigned programsNotSaved() const { return static_cast<unsigned>(notSaved.size()); }
    // Of them, those given up because their bytes were lost (or no two
    // readings agreed while the MIDI server ran late): the summary names
    // the reason, which a user can do something about.
    std::vector<std::uint16_t> lost;
    // The size of the range asked for (its end as it stood when the run
    // ended), or of the list; 0 when the run ended before both ports were
    // open.
    unsigned programsAsked = 0;

    // A comparison with a backup folder (runComparison): the programs read
    // that are the same as their file, those that differ from it, those the
    // folder has no file for, and those whose file cannot be compared with
    // (it cannot be read, or does not hold the program). Programs the
    // device gave no whole answer for are in notSaved.
    unsigned programsSame = 0;
    std::vector<std::uint16_t> differ;
    std::vector<std::uint16_t> withoutFile;
    std::vector<std::uint16_t> badFile;
    // Every program read, compared or not (counted as programsSaved is).
    unsigned programsHandled() const {
        return programsSaved + programsNotSaved() + programsSame +
               static_cast<unsigned>(differ.size() + withoutFile.size() + badFile.size());
    }
};

// Runs on the caller's thread from start to end. A file error or an
// allocation failure ends the run after everything it created has been
// released; the front end then reports it, and the run returns normally.
// The programs are asked of `device`, and saved as its program files.
RunOutcome runRetrieval(RetrievalFrontEnd& frontEnd,
                        const device::DeviceModel& device = device::gsp2101::model());
// The same with each file written by `fileWrite` (tests: a write that fails
// or takes its time).
RunOutcome runRetrieval(RetrievalFrontEnd& frontEnd, ProgramWriter::FileWrite fileWrite,
                        const device::DeviceModel& device = device::gsp2101::model());

class BackupFolder;

// The same run, reading the programs from the device as a backup would,
// comparing each with its file in `backup` and writing nothing: each
// program's last status says whether it is the same as its file, where it
// differs, that the folder has no file for it, or why its file cannot be
// compared with. The destination is not used.
RunOutcome runComparison(RetrievalFrontEnd& frontEnd, const BackupFolder& backup,
                         const device::DeviceModel& device = device::gsp2101::model());

}  // namespace kelvara::retrieval
