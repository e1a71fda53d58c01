// kelvara-retrieve's options: what it reads, what its --help says and what
// its manual page says, one row an option. A new option is a row here (and
// what the program does with it); --help and kelvara-retrieve(1) follow.
#pragma once

#include "app/cli/command_line_options.h"
#include "app/cli/console_program.h"
#include "retrieval/field_limits.h"

namespace kelvara::cli::retrieve {

// Each value is the first field of its option's row in kOptions and ties the two together. The
// numbers are not positions in the table: kFindDevice is 8, but kOptions[8] is the row of --in,
// and kBank's row stands before kFindDevice's although its number is higher. Look a row up by its
// first field, not by index. The enum is unscoped over int, so that these values and those of
// kelvara-send's own Option can fill the same field of an OptionSpec.
enum Option : int {
    // With no range option at all, start and end are both 1, so the run reads program 1 alone.
    kStart,
    // The end belongs to the range: -s 18 -e 20 reads three programs, and -s 7 -e 7 reads one.
    kEnd,
    // Takes the place of the range and is refused beside it. 2,4-6,150 reads the five programs 2,
    // 4, 5, 6 and 150; 5,2,5 reads 2 and then 5, since neither order nor repeats in the list
    // count.
    kPrograms,
    // 0 is a choice of its own and keeps each program's number; 7 puts 7 into every file, so that
    // two programs of one name end up as one file, the later replacing the earlier.
    kSaveAs,
    // A folder to write to, so it is refused beside --compare, which writes nothing.
    kDest,
    // A switch: its row has an empty value name. Without it, a missing destination folder ends in
    // a report before the device is asked for anything.
    kParents,
    // Two equal answers save a program: A, A or A, B, A saves A, while A, B, C saves nothing and
    // the run goes on. A run over 20 programs therefore asks at least 40 times.
    kVerify,
    // Its value is a folder to read. One program that differs, has no file or cannot be compared
    // is enough to make the exit status 1.
    kCompare,
    // Finds the ports by asking on them, which is why --in and --out, which would fix them
    // beforehand, have no place beside it.
    kFindDevice,
    // Holds just the programs that were saved: with 4 to 6 asked for and 5 not saved, the bank is
    // 4 followed directly by 6.
    kBank,
};

// The texts give the fields' limits and first values in words.
static_assert(retrieval::kProgramRange.min == 1 && retrieval::kProgramRange.max == 200,
              "the option texts say 1 to 200");
// One value wider than the program range: 0 is allowed here because it means "keep the number" and
// is no program itself. Whoever moves a limit is stopped here and has to bring the --save-as texts
// along with this line.
static_assert(retrieval::kSaveAsRange.min == 0 && retrieval::kSaveAsRange.max == 200,
              "the option texts say 0 to 200 for --save-as");
// These asserts compare constants with numbers written here, not with the strings. A text edited
// alone still compiles, so a new default has to be carried by hand into both the help text and the
// manual text of its row.
static_assert(retrieval::kInitialStartProgram == 1 && retrieval::kInitialEndProgram == 1 &&
                  retrieval::kInitialSaveAsProgram == 0,
              "the option texts give the defaults 1, 1 and 0");

// A row is the option's id, its letter ('\0' for none), its long name, its value's name ("" for a
// switch), the --help text and the manual text. The help text is broken by hand with "\n" to fit
// its column. The manual text is man page source in a raw string: a request such as .B must start
// its line, so these lines cannot be indented with the code, \- reaches the page unchanged, and a
// closing parenthesis directly followed by a double quote would end the string early.
inline constexpr OptionSpec kOptions[] = {
    {kStart, 's', "start", "N", "the first program, 1 to 200 (default 1)",
     "The first program, 1 to 200 (default 1)."},
    {kEnd, 'e', "end", "N",
     "the last program, 1 to 200, not before the start\n"
     "(default 1)",
     "The last program, 1 to 200, not before the start (default 1)."},
    {kPrograms, '\0', "programs", "LIST",
     "the programs of LIST, such as 2,4-6,150, in place of\n"
     "--start and --end",
     R"(Read the programs of
.I LIST
in place of the range from
.B \-\-start
to
.BR \-\-end :
numbers from 1 to 200 and ranges of them joined by commas, such as
.BR 2,4\-6,150 .
The programs are read in increasing order, each once, however often the
list names it.
A number out of range, an empty item, a range that runs backwards
.RB ( 6\-4 )
and a part that is no number are refused with exit status 2, naming the
bad part, and so is
.B \-\-programs
beside
.B \-\-start
or
.BR \-\-end .
The summary's lists
.RB ( "not saved: 2, 5" )
can be given back as they are.)"},
    {kSaveAs, 'a', "save-as", "N",
     "save every program under number N, 0 to 200;\n"
     "0 keeps the device's own number (default 0)",
     R"(Save every program under number
.IR N ,
1 to 200: the number bytes in each file are rewritten to
.IR N ,
so that programs of the same name replace each other.
0, the default, keeps each program's own number.)"},
    {kDest, 'd', "dest", "DIR", "the destination folder (default: the current folder)",
     R"(The destination folder, with or without its final separator; the files
go into it, named
.IB NAME ( NUMBER ).gsp-2101\fR.\fP
Both
.B /
and
.B \e
separate folders.
Without
.BR \-d ,
the files go into the current folder.
A folder that does not exist (unless
.B \-p
is given), is not a folder (the name of a file, say) or cannot be
written is reported, with its path and the reason, before anything is
asked of the device.)"},
    {kParents, 'p', "parents", "",
     "create the destination folder, and the folders above\n"
     "it, when it does not exist",
     R"(Create the destination folder, and the folders above it that are
missing, when it does not exist.)"},
    // No short option: -v reads as verbose to most users, -V is the version.
    {kVerify, '\0', "verify", "",
     "ask for each program twice and save it only when both\n"
     "answers agree byte for byte (a third answer decides when\n"
     "they differ); the run takes twice as long",
     R"(Ask the device for each program twice and save it only when both answers
agree byte for byte, the dump and the packet.
When they differ, a third answer decides: the program is saved when two of
the three agree, and otherwise not saved
.RB ( "Program #\fIk\fP not saved: answers differ" ),
named in the summary with the others, and the run goes on.
An answer whose bytes the MIDI driver reports lost, or that another
sender's message cut into, is asked for again as in any run and is not
counted.
The saved text says the file was verified.
The dump has no checksum: a byte changed on the cable or in a USB-MIDI
interface leaves a message that looks whole, and a second answer is the
only way to see it.
The run takes twice as long.
There is no short option:
.B \-v
reads as verbose to most users, and
.B \-V
is the version.)"},
    {kCompare, '\0', "compare", "DIR",
     "read the programs and compare each with its file in DIR\n"
     "(the one whose name and dump hold its number); one line\n"
     "a program says whether it is the same; nothing is written",
     R"(Read the programs from the start to the end, as a backup would, and compare
each with its file in
.IR DIR :
the one named as a backup would name it now, else one whose name's
.RI ( N )
gives the program's number.
Nothing is written.
Each program's last status line says
.RB \(lq "Program #\fIk\fP is the same as \fIFILE\fP" \(rq,
.RB \(lq "Program #\fIk\fP differs from \fIFILE\fP at byte \fIB\fP: the data" \(rq
(or the name, with both names, or the length, with both lengths),
.RB \(lq "Program #\fIk\fP: no file for it in \fIDIR\fP" \(rq,
or, for a file that cannot be compared with,
.RB \(lq "Program #\fIk\fP not compared: \fIFILE\fP" \(rq
and why (it cannot be read, with the system's reason; it is a folder or
not a regular file, which is never opened; it is longer than a program
file; it does not begin with the device's program dump; it holds another
program); another file of the same program never takes its place.
A name that holds a control character or bytes that are not UTF-8 is
quoted as a shell takes it back.
The summary on standard error counts them
.RB ( "compared 20 programs: 17 the same; differ: 4; no file: 9; bad file: 7" ).
The exit status is 0 when every program is the same and 1 otherwise; a
.I DIR
that does not exist, cannot be read or is not a folder, and
.B \-\-dest
or
.B \-\-save\-as
beside it, are refused with status 2.)"},
    {kIn, '\0', "in", "NAME",
     "the MIDI input named NAME, or the one whose name holds\n"
     "it, in any case",
     R"(Use the MIDI input whose name (or a JACK alias of it) is
.IR NAME ,
else the one input whose name contains it, in any case; wins over
.BR KELVARA_MIDI_IN .
A name that matches no port is reported with the ports there are, on
every driver (the simulated device's too); a part that several ports'
names hold is refused with their names.)"},
    {kOut, '\0', "out", "NAME",
     "the MIDI output named NAME, or the one whose name holds\n"
     "it, in any case",
     R"(Use the MIDI output whose name (or a JACK alias of it) is
.IR NAME ,
else the one output whose name contains it, in any case; wins over
.BR KELVARA_MIDI_OUT .)"},
    {kListPorts, '\0', "list-ports", "",
     "list every driver's MIDI ports, marking the ones a run\n"
     "would open, and exit",
     R"(List every driver's MIDI inputs and outputs, one a line, mark with
.B *
the ones a run would open now, and exit with status 0.
A loopback is marked
.BR [loopback] ;
a driver without ports says why in one line (no ALSA sequencer, no JACK
server running).)"},
    {kQuiet, 'q', "quiet", "",
     "say only what went wrong: each program not saved with its\n"
     "reason, then the summary; nothing when all went well",
     R"(Say only what went wrong: no status texts, no ports line, no progress.
Every program that was not saved (or, with
.BR \-\-compare ,
is not the same as its file) is named on standard error with its reason,
.RB \(lq "Program #1: No response from MIDI device" \(rq,
.RB \(lq "Program #2: Invalid data received." \(rq,
.RB \(lq "Program #3 not saved: MIDI data lost" \(rq,
.RB \(lq "Program #4 differs from" " FILE " "at byte 10: the data" \(rq,
and the summary line follows.
A run with nothing wrong (exit status 0) says nothing at all, as quiet GNU
tools do, so that a backup run from cron mails nothing on a good night.)"},
    // No short option: -b would be a letter no other Kelvara program means.
    {kBank, '\0', "bank", "FILE",
     "also write FILE: every program saved in the run, back to\n"
     "back in program order, the same bytes as their files",
     R"(Also write
.IR FILE ,
once the run has ended: every program saved in the run, back to back in
program order, the same bytes as the program files, as a
.B .syx
bank that other tools read and
.BR kelvara\-send (1)
sends.
It is written beside its name and renamed over it, as a program file is,
and holds exactly the programs saved; a run that saved none writes no bank.
The summary says it was written
.RB ( "bank \fIFILE\fP: \fIk\fP programs" ).)"},
    {kFindDevice, '\0', "find-device", "",
     "ask on every MIDI output for a program's dump, listen on\n"
     "every input, print the ports where a GSP-2101 answers,\n"
     "and exit",
     R"(Find the device: ask on every MIDI output of every driver for a
program's dump, with every input listening in turn (each pair of ports
opened as a run opens them, and asked for a program of its own, programs
1, 2, ..., so that a late answer is never taken for the next pair's), print
the ports in the form of
.BR \-\-list\-ports ,
marking with
.B *
the pair where a GSP-2101 answered, and one line for each pair found with
the options that choose it
.RB ( "GSP-2101: \-\-in 'gsp2101-sim:gsp2101-out' \-\-out 'gsp2101-sim:gsp2101-in'" ),
and exit with status 0, or 1 when no device answered.
A request only reads, so asking other devices does no harm; other makers'
devices ignore it.
Loopbacks (a
.BR "Midi Through" )
and Kelvara's own ports are never asked, so never chosen; the simulated
device is no port and is not asked either.
Each pair waits two seconds at most for its answer, and is asked again
(three times at most) when the driver reports lost data or the server ran
late meanwhile.
Progress goes to standard error, one line an output
.RB ( "JACK: asking on gsp2101-sim:gsp2101-in" ),
except with
.BR \-q .
Nothing is written;
.BR \-\-in ,
.B \-\-out
and a run's options have no place beside it.)"},
    kLogOption,
    kHelpOption,
    kVersionOption,
};
// Runs at compile time, which is possible because the table is constexpr. A name given twice stops
// the build, where otherwise one option could hide another. Rows without a letter do not clash:
// eight of the rows written out above have '\0' there, and the check still passes.
static_assert(namesAreDistinct(kOptions));
// Guards the options that the Kelvara programs have in common, so that one cannot drop out of this
// table unnoticed. Some of them are rows written out above with this program's own texts, such as
// --quiet; the log, help and version options are put in as whole ready-made rows.
static_assert(holdsSharedOptions(kOptions));

}  // namespace kelvara::cli::retrieve
