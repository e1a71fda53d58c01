// The destination folder as the run reads the typed destination: the text
// goes in front of every file name as typed, except that a text naming an
// existing folder without its trailing separator takes the files into that
// folder.
#pragma once

#include <optional>
#include <string>

namespace kelvara::retrieval {

// What goes in front of every file name: the text as typed, with a
// separator added when it names an existing folder and ends with none (a
// backslash when the text separates its folders with backslashes, a slash
// otherwise).
std::string destinationPrefix(const std::string& typed);

// Why the run cannot save anything under this destination, as the message
// it shows (texts::destinationRefused), or nothing when it may. The folder
// judged is the one the files would go to: the text itself when it ends
// with a separator or names a folder, else the folder of its last part.
// Refused: a folder that does not exist, is not a folder, or can be neither
// searched nor given new files, unless it holds a program file that may be
// written (which is then replaced in place).
std::optional<std::string> destinationProblem(const std::string& typed);

}  // namespace kelvara::retrieval
