// A file's name as a message shows it. Names are bytes: a newline in one
// would split the message's line, an escape sequence would act on the
// terminal, and bytes that are not UTF-8 would show as something else.
#pragma once

#include <string>
#include <string_view>

// The name as it is when it is valid UTF-8 with no control character in
// it; else quoted as a shell takes it back, the way GNU tools quote a name:
// the printable runs in single quotes, the rest in $'...' with C's escapes
// ("a\nb" is shown 'a'$'\n''b', a Latin-1 "caf\xe9" 'caf'$'\351').
std::string shownName(std::string_view name);
