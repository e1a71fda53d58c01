/*
 * Decides once for the process whether library messages are shown, and prints or drops each one
 * accordingly.
 */
#include "platform/midi/drivers/common/library_noise.h"

#include <cstdio>
#include <cstdlib>

namespace kelvara::midi::noise {

bool debugWanted() {
    // Read at the first call; later changes to the environment have no effect.
    static const bool wanted = [] {
        const char* value = std::getenv("KELVARA_DEBUG");
        return value != nullptr && *value != '\0' && std::string_view(value) != "0";
    }();
    return wanted;
}

void libraryMessage(std::string_view library, std::string_view text) {
    if (!debugWanted())
        return;
    // The lengths are passed because a string_view need not end in a null character.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(library.size()), library.data(),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace kelvara::midi::noise
