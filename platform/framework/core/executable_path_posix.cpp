/*
 * Reads the kernel's link to the running program, falling back to the name it was invoked by.
 */
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/framework/core/application_title.h"

namespace kelvara::framework {

std::string executablePath() {
    // Passing an error code makes a failed read select the fallback instead of throwing.
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return path.string();
    return program_invocation_name ? program_invocation_name : "";
}

}  // namespace kelvara::framework
