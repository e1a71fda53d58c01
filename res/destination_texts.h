// The destination field's label and the folder of the first start, and the
// platform's own separator. A backslash is accepted as a separator wherever
// the program reads a destination, so a folder typed either way works.
#pragma once

#include <filesystem>
#include <string_view>

namespace kelvara::res {

inline constexpr bool kBackslashSeparates = std::filesystem::path::preferred_separator == '\\';

inline constexpr char kDirSeparator = kBackslashSeparates ? '\\' : '/';

// The field names a folder, with or without its final separator.
inline constexpr std::string_view kDestDirLabel = "&Destination dir:";

// The folder the dialog proposes on its first start, inside the user's
// documents folder (ui/settings.h); a question creates it.
inline constexpr std::string_view kInitialDestFolderName = "GSP-2101";

}  // namespace kelvara::res
