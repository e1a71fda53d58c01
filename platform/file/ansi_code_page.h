// Program names come from the device in the Windows ANSI code page
// (Windows-1252); names on this platform's file systems are UTF-8.
#pragma once

#include <string>
#include <string_view>

// Every byte as its Windows-1252 character in UTF-8. The five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control
// characters of the same value, so that every input gives valid UTF-8 and
// a name holding one still names one file.
std::string ansiToUtf8(std::string_view ansi);
