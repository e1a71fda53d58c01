// What the dialog says when its settings file cannot be written.
#pragma once

#include <string>

namespace kelvara::res {

inline constexpr char kSettingsNotKept[] = "Kelvara cannot keep its settings for the next start.";

// Under it: the file, why, and that the choice still counts now. `why`:
// "is a folder", "cannot be written".
inline std::string settingsNotKeptDetail(const std::string& file, const std::string& why) {
    return "The settings file\n" + file + "\n" + why +
           ". What you choose counts until Kelvara closes.\n"
           "This is said once.";
}

}  // namespace kelvara::res
