// The framework's own prompts and their string ids; a prompt's id also
// selects the help section that F1 opens while the prompt is on the screen.
#pragma once

namespace kelvara::framework {

inline constexpr unsigned kPositiveIntegerPromptId = 61719;
inline constexpr unsigned kIntegerRangePromptId = 61714;  // "...between %1 and %2."
inline constexpr char kFailedToLaunchHelp[] = "Failed to launch help.";
inline constexpr char kOutOfMemory[] = "Out of memory.";

}  // namespace kelvara::framework
