#include "platform/framework/core/application_title.h"

namespace kelvara::framework {

std::string titleFromPath(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // A leading dot starts a hidden file's name; it is not an extension.
    if (dot != std::string_view::npos && dot != 0)
        name = name.substr(0, dot);
    return std::string(name);
}

std::string applicationTitle() {
    return titleFromPath(executablePath());
}

}  // namespace kelvara::framework
