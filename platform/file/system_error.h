// Windows reports a failed call as a Win32 error (GetLastError); the
// program says why a file failed in this platform's errno values, whose
// texts ("Permission denied", "No space left on device") and causes
// (CFileException::OsErrorToException) are the same on every platform.
#pragma once

#include <string>

// A Win32 error with no errno value of its own is kept as this plus its
// code (win32_error.h), so that its text can still be given.
inline constexpr long kWin32ErrorBase = 0x20000000;

// The text of an errno value, or of a Win32 error kept as above (the
// system's own text, from FormatMessageW): what a message says after
// the file's name.
std::string systemErrorText(long error);
