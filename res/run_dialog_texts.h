// What the dialog adds to the run's own boxes: the second text under a box,
// saying why and what to do, where the run gives the dialog more to go on
// than the box's text; the question before a missing folder is created; and
// the line that sums up a run. Details break their lines themselves (a box
// keeps a path whole on its line).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvara::res {

// What pressing OK on a box about one program leads to: the box holds the
// run until then.
enum class AfterTheBox {
    RunGoesOn,     // the next program of the range
    RunEnds,       // it was the last one
    RunStops,      // Stop was pressed meanwhile
    DialogCloses,  // Exit or closing was asked for meanwhile: the run stops, then the window
};

// The first line under a box about one program of the range.
inline std::string programNotSaved(std::uint16_t program, AfterTheBox after) {
    const char* next = after == AfterTheBox::RunGoesOn  ? "go on"
                       : after == AfterTheBox::RunEnds  ? "end the run"
                       : after == AfterTheBox::RunStops ? "stop the run"
                                                        : "stop the run and close Kelvara";
    return "Program #" + std::to_string(program) + " was not saved; press OK to " + next + ".";
}

// Under "Unable to open output file".
inline std::string fileOpenDetail(std::uint16_t program, AfterTheBox after, const std::string& file,
                                  const std::string& reason) {
    return programNotSaved(program, after) + "\nIts file could not be created:\n" + file + "\n" +
           reason;
}

// Under "Unable to open output file" when a file of the same folder could
// not be created before: the run ends with this box.
inline std::string fileOpenAgainDetail(std::uint16_t program, const std::string& file,
                                       const std::string& reason) {
    return "Program #" + std::to_string(program) +
           " was not saved, and the run ends here: a second file\n"
           "could not be created in its folder. Check the folder, then press Go\n"
           "again for the programs not reached.\n"
           "Its file:\n" +
           file + "\n" + reason;
}

// The status line after that box.
inline std::string runEndedAtFolder(const std::string& folder) {
    return "The run ended: no files can be created in " + folder;
}

// The line under the status when the question before a missing folder was
// answered No.
inline constexpr char kFolderNotCreated[] =
    "Nothing was asked of the device: the folder was not created.";

// The box of Details... under the summary: each program the last run did
// not save, as the run said why ("Program #2: Invalid data received."),
// after the summary line itself; Copy puts the same text on the clipboard.
inline constexpr char kNotSavedCaption[] = "Programs Not Saved";
inline constexpr char kNotSavedDetail[] =
    "Copy puts this text on the clipboard, to paste into a bug report.";
inline constexpr char kCopyButton[] = "&Copy";
inline std::string notSavedList(const std::string& summary, const std::vector<std::string>& whys) {
    std::string text = summary;
    for (const std::string& why : whys) text += "\n" + why;
    return text;
}

// Where the ports are chosen: the boxes about the ports have the button
// too.
inline constexpr char kWhereToChoosePorts[] =
    "MIDI Ports...\n(the button below, later in the Menu, or right-click the window)";

// When a reply wait saw only the run's own request come back.
inline constexpr char kLoopbackText[] =
    "The MIDI ports loop back: the request came straight back to Kelvara instead of reaching "
    "the device.";
inline const std::string kChooseThePorts =
    std::string("Choose the device's ports in ") + kWhereToChoosePorts + ".";

// Under "Unable to initialize MIDI input driver.  Can't proceed" and its
// output twin: what to check, in plain words. `chosen`: the port the user
// or the environment named, empty for Kelvara's own choice.
inline std::string portOpenAdvice(bool input, const std::string& chosen) {
    const std::string direction = input ? "input" : "output";
    std::string text =
        chosen.empty()
            ? "Kelvara found no MIDI " + direction + " that leads to a GSP-2101.\n"
            : "The MIDI " + direction + " chosen, \"" + chosen + "\", cannot be opened now.\n";
    return text +
           "Check that the MIDI interface is plugged in, that the device is\n"
           "connected to it and switched on, and, if you use JACK, that a JACK\n"
           "server is running.\n"
           "\n"
           "Choose other ports in " +
           kWhereToChoosePorts +
           ".\nThere, the built-in simulated device lets you try Kelvara without\n"
           "a GSP-2101.";
}

// The question before a missing destination folder is created.
inline std::string createFolderQuestion(const std::string& folder) {
    return "The folder " + folder + " does not exist. Create it?";
}

// Open Folder, where the desktop has nothing that shows a folder.
inline std::string folderNotShown(const std::string& folder) {
    return "No file manager could be started to show the folder\n" + folder;
}

}  // namespace kelvara::res
