// The names of a device's program files, "NAME(NUMBER).gsp-2101" for the
// GSP-2101: built from a program's name and number, and read back to the
// number, by one rule, so that what a retrieval writes is what a compare
// and a send find.
//
// The program's name becomes part of one file name, whatever it holds:
// under either file system's rules every backslash, slash and colon in it
// becomes "_" (it never adds a folder or names a drive or a stream), and so
// does every control character (NUL, the bytes below 0x20, 0x7F and the
// bytes Windows-1252 leaves undefined), so that nothing the device sends
// reaches a terminal raw wherever the name is shown.
//
// Windows refuses more, and its rules map the name further; a name Windows
// allows as it stands keeps the name the POSIX rules give it:
//   - each of < > " | ? * becomes "_";
//   - a file name whose part before its first dot, blanks at its end left
//     out, is one of the names Windows keeps for its devices (CON, PRN,
//     AUX, NUL, CONIN$, CONOUT$, COM and LPT followed by a digit or by a
//     superscript 1, 2 or 3; in any case) gets a "_" in front. Only a
//     program name with a dot in it can do that ("nul.2(4).gsp-2101"):
//     "NUL(4).gsp-2101" is a name Windows allows;
//   - a file name never ends in a dot or a blank, which Windows drops: it
//     ends in its extension.
// The number is never touched, so a file named under either rules is read
// back to its program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara::device {

enum class FileSystemRules {
    Posix,    // every byte but "/" and NUL may stand in a name
    Windows,  // reserved device names, and more characters refused
};

// The rules of the system the program is built for.
#ifdef _WIN32
inline constexpr FileSystemRules kHostFileSystemRules = FileSystemRules::Windows;
#else
inline constexpr FileSystemRules kHostFileSystemRules = FileSystemRules::Posix;
#endif

// NAME, then `beforeNumber`, the number in decimal (no sign, no leading
// zero), `afterNumber` and `extension` (which begins with its dot and ends
// in neither a dot nor a blank).
class FileNamePattern {
  public:
    FileNamePattern(std::string beforeNumber, std::string afterNumber, std::string extension);

    // The file name, as UTF-8, of program `number` named `name` (as the
    // device stores it, Windows-1252 bytes), without any folder.
    std::string fileName(const std::string& name, std::uint16_t number,
                         FileSystemRules rules = kHostFileSystemRules) const;

    // The number a file of this name holds by its name; 0 when the name is
    // not of this pattern (or holds 0, a sign, a leading zero, or a number
    // above 65535).
    std::uint16_t numberInName(std::string_view fileName) const;

    // ".gsp-2101"
    const std::string& extension() const { return extension_; }

  private:
    std::string beforeNumber_;
    std::string afterNumber_;
    std::string extension_;
};

}  // namespace kelvara::device
