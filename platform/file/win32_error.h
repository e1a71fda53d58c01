// Win32's errors as this platform's errno values (system_error.h), for the
// Win32 files of this folder.
#pragma once

#include "platform/file/system_error.h"

// The errno value a Win32 error means (ERROR_ACCESS_DENIED: EACCES,
// ERROR_DISK_FULL: ENOSPC); one with none of its own (a sharing violation,
// a name with a character Windows refuses): kWin32ErrorBase plus its code.
long errnoFromWin32(unsigned long win32Error);

// The calling thread's last Win32 error, so mapped.
long lastErrno();

// The file class's cause for such a value (CFileException::OsErrorToException
// for an errno value; a sharing or locking violation, a bad path, for those
// kept as Win32's own).
int causeOfOsError(long osError);
