// What the dialog says around a send of program files: the chooser, the
// box that names the files that cannot be sent, and the question before
// anything goes out. The send's own texts (status lines, the reasons a file
// is refused, "This replaces ...") are the send run's.
#pragma once

#include <cstddef>
#include <string>

namespace kelvara::res {

inline constexpr char kSendChooserTitle[] = "Send Program Files to Device";
// Followed by the device's files' pattern and the banks' that other tools
// write: "Program files (*.gsp-2101 *.syx)".
inline constexpr char kProgramFilesFilter[] = "Program files";
inline constexpr char kBankFilesPattern[] = "*.syx";
inline constexpr char kAllFilesFilter[] = "All files (*)";

// The question before the first byte goes out, over the text that names the
// programs it replaces; its buttons are Send and Cancel.
inline constexpr char kSendConfirmCaption[] = "Send Program Files to Device";
inline constexpr char kSendButton[] = "&Send";
inline std::string sendQuestion(std::size_t files) {
    return files == 1 ? std::string("Send this program file to the device?")
                      : "Send these " + std::to_string(files) + " program files to the device?";
}
inline std::string sendConfirmDetail(std::size_t files) {
    return std::string(
               "What the device does with a program it receives is up to the device: it may\n"
               "store it over the program in that slot without asking. Kelvara sends each\n"
               "file exactly as it is. ") +
           (files == 1 ? "Back up that program first if you may want it."
                       : "Back up those programs first if you may want them.");
}

// Under the reasons in the one box that names every file that will not be
// sent (shown before the question about the others), when more than one
// file was chosen.
inline std::string filesRefused(std::size_t refused, std::size_t chosen) {
    if (refused == chosen)
        return "None of the " + std::to_string(chosen) + " files can be sent.";
    const std::size_t others = chosen - refused;
    return std::to_string(refused) + " of " + std::to_string(chosen) +
           " files cannot be sent; the other " +
           (others == 1 ? std::string("one can.") : std::to_string(others) + " can.");
}

}  // namespace kelvara::res
