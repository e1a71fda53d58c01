// What a run on the command line says besides its errors: its status texts
// on standard output with the ports it opened on standard error, its
// progress when standard error is a terminal, and its summary when nothing
// went wrong. --quiet leaves all three out, so that a run with nothing
// wrong says nothing (and cron mails nothing); what went wrong, and the
// summary of a run that did not end well, it always says.
#pragma once

namespace kelvara::cli {

struct ConsoleReports {
    bool statusTexts = true;
    bool progress = false;
    bool summaryOfSuccess = true;

    static ConsoleReports chosen(bool quiet, bool errIsTerminal) {
        return {!quiet, !quiet && errIsTerminal, !quiet};
    }
};

}  // namespace kelvara::cli
