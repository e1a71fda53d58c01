#include <windows.h>

#include <string>

#include "platform/file/wide_text.h"
#include "platform/framework/core/application_title.h"

namespace kelvara::framework {

// The module's own file, in UTF-16, grown until it fits.
std::string executablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return utf8FromWide(path);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace kelvara::framework
