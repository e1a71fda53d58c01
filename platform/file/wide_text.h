// Windows names files in UTF-16; the program keeps every text, file names
// included, in UTF-8. The conversions between the two, for the Win32 calls
// of this folder.
#pragma once

#include <string>
#include <string_view>

// UTF-8 as UTF-16. Bytes that are not UTF-8 become U+FFFD, as Windows
// converts them: such a name names no file the program wrote.
std::wstring wideFromUtf8(std::string_view utf8);

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8FromWide(std::wstring_view wide);
