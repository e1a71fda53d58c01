/*
 * Turns a help context into a page anchor and the executable's path into an ordered list of
 * candidate pages, which WinHelp then tests for existence.
 */
#include "platform/framework/core/help_location.h"

#include "platform/framework/core/application_title.h"

#include <filesystem>

#ifndef KELVARA_HELP_DIR_FROM_BIN
#define KELVARA_HELP_DIR_FROM_BIN "../share/kelvara"
#endif

namespace kelvara::framework {

std::string helpAnchor(unsigned context) {
    // The ranges adjoin without overlapping: 0x3F112 lies 61714 above the prompt base and gives
    // "prompt-61714", while 0 gives no anchor.
    if (context >= kHelpPromptBase && context < kHelpPromptBase + 0x10000)
        return "prompt-" + std::to_string(context - kHelpPromptBase);
    if (context >= kHelpDialogBase && context < kHelpDialogBase + 0x10000)
        return "dialog-" + std::to_string(context - kHelpDialogBase);
    return {};
}

std::vector<std::string> helpFileCandidates(const std::string& executablePath) {
    const std::filesystem::path exe(executablePath);
    const std::string page = titleFromPath(executablePath) + ".html";
    const auto dir = exe.parent_path();
    return {(dir / page).string(),
            (dir / KELVARA_HELP_DIR_FROM_BIN / page).lexically_normal().string()};
}

}  // namespace kelvara::framework
