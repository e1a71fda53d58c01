// The dialog program's command line, read before anything is opened (so
// that --help and --version need no display): its own options, -h/--help and
// -V/--version, read the GNU way, Qt's standard options (-platform NAME,
// -style NAME, -reverse, ...), which are passed on to Qt as given, and
// program files to send (the operands). Anything else is refused, as a GNU
// program refuses it.
#pragma once

#include <string>
#include <vector>

namespace kelvara::app {

struct DialogCommandLine {
    enum class Action { OpenDialog, Help, Version, Refused };
    Action action = Action::OpenDialog;
    // Refused: why, in GNU's words ("unknown option '--x'"), without the
    // program's name.
    std::string error;
    // Qt's options with their values, in the order given, for QApplication.
    std::vector<std::string> toolkitArguments;
    // A -platform option is among them: Qt is told which display to open.
    bool namesPlatform = false;
    // The operands: program files the dialog asks to send once it is up.
    std::vector<std::string> files;
};

// `args`: the arguments after the program's name.
DialogCommandLine readDialogCommandLine(const std::vector<std::string>& args);

// What --help prints.
std::string dialogUsage(const std::string& program);

}  // namespace kelvara::app
