// A run's progress on a terminal, "[k/N]": one line at the foot of what the
// program has written, rewritten in place ("\r") at each new count. Every
// other line the program writes goes through writeLine(), which takes the
// count off its line first and draws it again under the new line, so that
// the count never ends up inside another text. endProgress() takes it away
// at the end of the run: what follows (the summary, the shell's prompt)
// starts on an empty line.
//
// All but endProgressAtOnce() are called from the run's thread.
#pragma once

#include <cstdio>
#include <string_view>

namespace kelvara::cli {

// Shows "[done/total]" on `terminal` in place of the count shown before.
void showProgress(std::FILE* terminal, unsigned done, unsigned total);

// Writes `line` and a newline to `stream` and flushes it, with the count
// (if one is shown) taken off before and drawn again after. False when
// `stream` did not take it (its error flag is set then), with the
// system's reason in `reason` (0 when it is not known).
bool writeLine(std::FILE* stream, std::string_view line, int* reason = nullptr);

// Takes the count away; nothing is shown until the next showProgress().
void endProgress();

// For a signal handler that ends the program at once: ends the count's
// line, so that the shell's prompt does not follow it. Async-signal-safe.
void endProgressAtOnce() noexcept;

}  // namespace kelvara::cli
