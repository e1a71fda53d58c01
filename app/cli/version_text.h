// What --version prints, as GNU's programs print it: the program's name and
// version, then its copyright, its licence and the warranty it comes without.
#pragma once

#include <string>
#include <string_view>

namespace kelvara::cli {

std::string versionText(std::string_view program);

}  // namespace kelvara::cli
