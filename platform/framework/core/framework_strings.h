// The framework's own prompts and their string ids; a prompt's id also
// selects the help section that F1 opens while the prompt is on the screen.
#pragma once

#include <string>

namespace kelvara::framework {

inline constexpr unsigned kPositiveIntegerPromptId = 61719;
inline constexpr unsigned kIntegerRangePromptId = 61714;  // "...between %1 and %2."
inline constexpr char kFailedToLaunchHelp[] = "Failed to launch help.";
// Said under it: where the page is, or where it should have been. The path
// has a line of its own, so that it is not broken at its slashes.
inline std::string helpPageIsAt(const std::string& path) {
    return "Open the help page in a web browser:\n" + path;
}
inline std::string helpPageMissing(const std::string& path) {
    return "The help page is missing; it was not found at:\n" + path;
}
inline constexpr char kOutOfMemory[] = "Out of memory.";

}  // namespace kelvara::framework
