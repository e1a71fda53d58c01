// What the dialog adds to the run's own boxes: the second text under a box,
// saying why and what to do, where the run gives the dialog more to go on
// than the box's text; the question before a missing folder is created; and
// the line that sums up a run. Details break their lines themselves (a box
// keeps a path whole on its line).
#pragma once

#include <cstdint>
#include <string>

namespace kelvara::res {

// The first line under a box about one program of the range.
inline std::string programNotSaved(std::uint16_t program) {
    return "Program #" + std::to_string(program) + " was not saved; the run goes on.";
}

// Under "Unable to open output file".
inline std::string fileOpenDetail(std::uint16_t program, const std::string& file,
                                  const std::string& reason) {
    return programNotSaved(program) + "\nIts file could not be created:\n" + file + "\n" + reason;
}

// Where the ports are chosen.
inline constexpr char kWhereToChoosePorts[] =
    "MIDI Ports...\n(in the Menu, or right-click the window)";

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
