// The destination field's label and its value on the first start, in the
// platform's own separator: one test of the platform decides both. A
// backslash is accepted as a separator wherever the program reads a
// destination, so a folder typed either way works.
#pragma once

#include <filesystem>
#include <string_view>

namespace kelvara::res {

inline constexpr bool kBackslashSeparates = std::filesystem::path::preferred_separator == '\\';

inline constexpr char kDirSeparator = kBackslashSeparates ? '\\' : '/';

inline constexpr std::string_view kDestDirLabel = kBackslashSeparates
                                                      ? "Destination dir (must have '\\' at end):"
                                                      : "Destination dir (must have '/' at end):";

inline constexpr std::string_view kInitialDestDir = kBackslashSeparates ? "\\tmp\\" : "/tmp/";

}  // namespace kelvara::res
