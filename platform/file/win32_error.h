// Win32's errors as this platform's errno values (system_error.h), for the
// Win32 files of this folder.
#pragma once

#include "platform/file/system_error.h"

// The errno value a Win32 error means (ERROR_ACCESS_DENIED: EACCES,
// ERROR_DISK_FULL: ENOSPC, ERROR_SHARING_VIOLATION: EWOULDBLOCK); one with
// none of its own: kWin32ErrorBase plus its code.
long errnoFromWin32(unsigned long win32Error);

// The calling thread's last Win32 error, so mapped.
long lastErrno();
