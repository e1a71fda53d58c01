/*
 * Builds the text with the program's name first; the macros and the fixed lines must be string
 * literals, since they fuse into one at compile time.
 */
#include "app/cli/version_text.h"

#include "res/version.h"

namespace kelvara::cli {

std::string versionText(std::string_view program) {
    return std::string(program) + " " +
           KELVARA_VERSION "\n" KELVARA_COPYRIGHT "\n" KELVARA_LICENSE_TEXT
                           "\n"
                           "This is free software: you are free to change and redistribute it.\n"
                           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace kelvara::cli
