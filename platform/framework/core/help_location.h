// Where F1 leads: the program's help page, named like the executable, and the
// section in it for the dialog or prompt that is active.
#pragma once

#include <string>
#include <vector>

namespace kelvara::framework {

inline constexpr unsigned kHelpDialogBase = 0x20000;  // + dialog template id
inline constexpr unsigned kHelpPromptBase = 0x30000;  // + prompt string id

// "dialog-102" for 0x20066, "prompt-61719" for 0x3F117; empty otherwise.
std::string helpAnchor(unsigned context);

// Where the help page may be, most specific first: beside the executable
// ("<dir>/<title>.html", as in the build tree), then the installed data
// directory relative to it.
std::vector<std::string> helpFileCandidates(const std::string& executablePath);

}  // namespace kelvara::framework
