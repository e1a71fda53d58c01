// What a run on the command line says besides its errors and its summary,
// which it always says: its status texts on standard output with the ports
// it opened on standard error, and its progress when standard error is a
// terminal. --quiet leaves both out.
#pragma once

namespace kelvara::cli {

struct ConsoleReports {
    bool statusTexts = true;
    bool progress = false;

    static ConsoleReports chosen(bool quiet, bool errIsTerminal) {
        return {!quiet, !quiet && errIsTerminal};
    }
};

}  // namespace kelvara::cli
