// The destination folder as the run reads the typed destination: the text
// names a folder, with or without its final separator (either separator),
// and the files go into it; an empty text is the current folder.
#pragma once

#include <optional>
#include <string>

namespace kelvara::retrieval {

// What goes in front of every file name: the text as typed, with a
// separator added when it ends with none (a backslash when the text
// separates its folders with backslashes, a slash otherwise); empty for an
// empty text.
std::string destinationPrefix(const std::string& typed);

// The folder's full path, as the messages name it, when it does not exist
// (so that the front end may offer to create it); nothing otherwise.
std::optional<std::string> missingDestination(const std::string& typed);

// Creates the folder and the folders above it that are missing; why it
// could not, as the message the run shows, or nothing when it now exists.
std::optional<std::string> createDestination(const std::string& typed);

// Why the run cannot save anything under this destination, as the message
// it shows (texts::destinationRefused), or nothing when it may. Refused: a
// folder that does not exist, is not a folder (an existing file's name
// among them), or can be neither searched nor given new files, unless it
// holds a program file that may be written (which is then replaced in
// place).
// `extension`: that of the device's program files (".gsp-2101").
std::optional<std::string> destinationProblem(const std::string& typed,
                                              const std::string& extension);

}  // namespace kelvara::retrieval
