// The destination of the last run, kept for the next start in the settings
// file (ui/settings_file.h), key "destination" in [Retrieval].
#pragma once

#include <optional>
#include <string>

namespace kelvara::ui {

// What the last run stored; nothing before the first run (or when the file
// cannot be read).
std::optional<std::string> rememberedDestination();

// The folder the first start proposes: "GSP-2101" in the user's documents
// folder, with its final separator. It need not exist: Go offers to create
// it.
std::string initialDestination();

// Keeps the folder as typed; a file that cannot be written is let be: the
// next start then shows the folder remembered before, or the initial one.
void rememberDestination(const std::string& folder);

}  // namespace kelvara::ui
