// The standard descriptors a program was started without.
//
// A program started with its standard output or error closed (`>&- 2>&-`)
// would hand descriptors 0 to 2 to the next files it opens, a library's
// socket or shared database among them, and then write its texts for the
// terminal into those files. Opening /dev/null on the closed ones first
// keeps the numbers taken.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (0 for
// reading, 1 and 2 for writing); those open are left alone. Called first in
// every program's main, before anything opens a file. Where /dev/null cannot
// be opened, the program ends with status 1 rather than run on with a
// standard descriptor free for another file.
void openClosedStandardStreams() noexcept;
