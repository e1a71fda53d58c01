// kelvara-send's options: what it reads, what its --help says and what its
// manual page says, one row an option. A new option is a row here (and
// what the program does with it); --help and kelvara-send(1) follow.
#pragma once

#include "app/cli/command_line_options.h"
#include "app/cli/console_program.h"
#include "restore/send_run.h"
#include "retrieval/field_limits.h"

namespace kelvara::cli::send {

// The ids of this program's own options, used as the first field of the rows below.
// kelvara-retrieve has an Option and a kOptions too, and some names recur with other numbers:
// kVerify is 2 here and 6 there. The separate namespaces keep them apart, so do not bring both
// into one scope.
enum Option : int {
    // A bank counts upwards from N: three programs with --as 198 go to 198, 199 and 200, while
    // --as 199 would need slot 201 and is refused. The letter is that of kelvara-retrieve's
    // --save-as, which rewrites the same number bytes.
    kAs,
    // The wait follows each message, not each file: a program with a packet waits twice, 300 ms in
    // all at the default of 150.
    kPause,
    // The one option here that makes a send open a MIDI input. The slot is read only after the
    // pause, when the device has had its time to store the program.
    kVerify,
    // Opens no port; the slots listed are those after --as, so it shows where a send with the same
    // options would put each program.
    kList,
    // Takes a folder as its value and opens no port either. The number in each file name is the
    // slot that --as gives, when it is given.
    kExtract,
};

// The texts give the slots and the pause's limits in words.
static_assert(retrieval::kProgramRange.min == 1 && retrieval::kProgramRange.max == 200,
              "the option texts say 1 to 200");
// Both limits stand as plain numbers in the help text and the manual text of --pause. A change to
// either constant stops the build here, and the two texts have to be changed together with this
// line.
static_assert(restore::kLongestPauseMs == 60000 && restore::kDefaultPauseMs == 150,
              "the option texts say 0 to 60000 (default 150)");

// Rows are laid out as in kelvara-retrieve's table, with the help text first and the man page
// source after it. The port options and --quiet are written out again because their texts speak of
// a send, such as --in, which matters only with --verify; the last three rows are ready-made ones.
inline constexpr OptionSpec kOptions[] = {
    {kAs, 'a', "as", "N",
     "put every file's program into slot N, 1 to 200, by\n"
     "rewriting its dump's number bytes (default: the file's\n"
     "own number); a bank's programs go to slots N onwards",
     R"(Put every file's program into slot
.IR N ,
1 to 200, by rewriting the number bytes of its dump as a save-as number
does; a bank's programs go to slots
.I N
onwards, one each, and a bank that would run past slot 200 is refused.
Without it, each file's own number stands.)"},
    // No short option: -p is kelvara-retrieve's --parents, and a letter
    // means one thing in every Kelvara program.
    {kPause, '\0', "pause", "MS",
     "milliseconds to wait after each message while the device\n"
     "stores it, 0 to 60000 (default 150)",
     R"(Milliseconds to wait after each message, so that the device can store it,
0 to 60000 (default 150); a stop ends the pause before the next file.
It has no short option: in every Kelvara program a letter means one thing,
and
.B \-p
is
.BR kelvara\-retrieve 's
.BR \-\-parents .)"},
    // No short option, as for kelvara-retrieve's --verify.
    {kVerify, '\0', "verify", "",
     "once a file has gone out and its pause is over, read its\n"
     "slot back and compare it with what was sent; a slot that\n"
     "differs is reported and makes the exit status 1",
     R"(Once a file has gone out and its pause is over, ask the device for the
slot it went to and compare the answer with what was sent (renumbered as
it was sent).
An answer that differs may have been spoiled on its way back, so the slot
is asked for again, and a third time when those two answers differ too;
one answer as sent is enough.
A slot on whose difference two answers agree is reported with the file,
the slot and the first byte that differs
.RB ( "Program #\fIk\fP on the device differs from \fIFILE\fP as sent, at byte \fIB\fP: the data" ),
as is a slot that cannot be read back, named in the summary
.RB ( "not as sent on the device: \fIFILE\fP" ),
and makes the exit status 1.
This opens the MIDI input as well
.RB ( \-\-in ).
There is no short option, as for
.BR kelvara\-retrieve (1).)"},
    // No short options: they send nothing, and a slip of one letter must
    // not turn a listing into a send.
    {kList, '\0', "list", "",
     "send nothing: list each program of each file (a bank's\n"
     "one by one): its slot, its name, whether a user-algorithm\n"
     "packet goes with it, and its bytes",
     R"(Send nothing and open no MIDI port: check each file as a send does and
print a line for each of its programs (a bank's one by one): the file, or
the program's place in the bank, the slot it would go to, its name,
whether a user-algorithm packet goes with it, and its bytes
.RB ( "bank.syx (program 2 of 3): slot 12 \(dqGrand Hall\(dq, with a user\-algorithm packet, 1534 bytes" ).
A file that could not be sent is reported and makes the exit status 1.)"},
    {kExtract, '\0', "extract", "DIR",
     "send nothing: write each program of each file (a bank's\n"
     "one by one) into folder DIR as its own program file,\n"
     "named as a retrieval names it",
     R"(Send nothing and open no MIDI port: check each file as a send does and
write each of its programs (a bank's one by one) into the folder
.I DIR
as its own program file,
.IB NAME ( NUMBER ).gsp\-2101 ,
named and written as
.BR kelvara\-retrieve (1)
writes it (with
.BR \-\-as ,
under the slots it gives).
A file that could not be sent, or a program file that could not be written,
is reported and makes the exit status 1.)"},
    {kIn, '\0', "in", "NAME",
     "the MIDI input named NAME, or the one whose name holds\n"
     "it, in any case",
     R"(Accepted as
.BR kelvara\-retrieve (1)
takes it, so that one set of port options serves both programs; a send
opens an input only with
.BR \-\-verify .)"},
    {kOut, '\0', "out", "NAME",
     "the MIDI output named NAME, or the one whose name holds\n"
     "it, in any case",
     R"(The MIDI output whose name is
.IR NAME ,
else the one whose name contains it, in any case, as for
.BR kelvara\-retrieve (1);
wins over
.BR KELVARA_MIDI_OUT .)"},
    {kListPorts, '\0', "list-ports", "",
     "list every driver's MIDI ports, marking the ones a send\n"
     "would open, and exit",
     R"(List every driver's MIDI inputs and outputs, marking the ones that would
be opened, and exit with status 0.)"},
    {kQuiet, 'q', "quiet", "",
     "say only what went wrong, then the summary; nothing\n"
     "when all went well",
     R"(Say only what went wrong and then the summary line; a send with nothing
wrong (exit status 0) says nothing at all.)"},
    kLogOption,
    kHelpOption,
    kVersionOption,
};
// Two rows of one name stop the build. '\0' is no name: --pause, --verify, --list and --extract
// all carry it.
static_assert(namesAreDistinct(kOptions));
// Keeps the options common to the Kelvara programs in this table, even those of little use to a
// plain send, such as --in.
static_assert(holdsSharedOptions(kOptions));

}  // namespace kelvara::cli::send
