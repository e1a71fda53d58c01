// The program's string table.
#pragma once

#include <map>
#include <string>

namespace kelvara::res {

// Editable so that a test can take a string away and put it back.
std::map<unsigned, std::string>& stringTable();

// The string, or empty when the table has none of that id.
std::string loadString(unsigned id);

}  // namespace kelvara::res
