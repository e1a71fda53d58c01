/*
 * Errno values go straight to strerror; no Win32 codes are decoded.
 */
#include "platform/file/system_error.h"

#include <cstring>

std::string systemErrorText(long error) {
    return std::strerror(static_cast<int>(error));
}
