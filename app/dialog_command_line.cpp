/*
 * Sorts the arguments in one pass into those Qt takes and those left for the program's own option
 * parser, then turns the parser's result into an action. A static table tells which Qt options
 * exist and which take a value, so that a value in the next argument travels with its option. The
 * help text is put together here too, from fixed prose, the option table and the MIDI driver keys.
 * Nothing is printed: the caller gets an action, an error text or the usage text.
 */
#include "app/dialog_command_line.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "app/cli/command_line_options.h"
#include "app/cli/option_help.h"
#include "app/dialog_options.h"
#include "platform/midi/selection/driver_table.h"

namespace kelvara::app {
namespace {

struct ToolkitOption {
    std::string_view name;  // as Qt reads it, after its dash
    bool takesValue;
};

// The options every Qt Widgets program takes (QGuiApplication's and
// QApplication's, with the X11 ones). Qt reads them with one dash or two.
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"display", true},         {"geometry", true},
    {"style", true},           {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},
};

// Qt's option that `arg` names ("-style", "--style", "-style=Fusion"), or
// nullptr; `attached` tells whether its value is in the same argument.
const ToolkitOption* toolkitOption(std::string_view arg, bool& attached) {
    if (arg.size() < 2 || arg[0] != '-') {
        return nullptr;
    }
    // At most two dashes go: "--style=Fusion" becomes "style=Fusion", the '=' is at 5 and the name
    // is "style". Without a '=', find gives npos and substr keeps the whole rest as the name.
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const auto found =
        std::find_if(std::begin(kToolkitOptions), std::end(kToolkitOptions),
                     [&](const ToolkitOption& option) { return option.name == name; });
    if (found == std::end(kToolkitOptions)) {
        return nullptr;
    }
    attached = equals != std::string_view::npos;
    return found;
}

}  // namespace

DialogCommandLine readDialogCommandLine(const std::vector<std::string>& args) {
    DialogCommandLine line;
    std::vector<std::string> own;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        // The marker goes along with everything after it, so a file named "-reverse" behind it is
        // not taken for Qt's option.
        if (arg == "--") {
            own.insert(own.end(), args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
            break;
        }
        bool attached = false;
        const ToolkitOption* option = toolkitOption(arg, attached);
        if (option == nullptr) {
            own.push_back(arg);
            continue;
        }
        line.toolkitArguments.push_back(arg);
        line.namesPlatform = line.namesPlatform || option->name == "platform";
        // A value in the next argument is taken whatever it looks like: after "-style", even "--"
        // is the style's value and does not end the options. With "-style=Fusion" nothing more is
        // consumed.
        if (option->takesValue && !attached) {
            // Checked before the ++at below, which would otherwise read past the end. The early
            // return leaves the program's own arguments unparsed and the files empty.
            if (at + 1 == args.size()) {
                line.action = DialogCommandLine::Action::Refused;
                line.error = "option '" + arg + "' requires an argument";
                return line;
            }
            line.toolkitArguments.push_back(args[++at]);
        }
    }

    // Only what Qt does not take gets here, so an unknown option is the parser's to refuse. A
    // refusal goes before help, and help before version when both are given.
    const cli::ParsedArguments parsed = cli::parseArguments(kDialogOptions, own);
    if (!parsed.accepted()) {
        line.action = DialogCommandLine::Action::Refused;
        line.error = parsed.error;
    } else if (parsed.has(kDialogHelp)) {
        line.action = DialogCommandLine::Action::Help;
    } else if (parsed.has(kDialogVersion)) {
        line.action = DialogCommandLine::Action::Version;
    }
    line.files = parsed.operands;
    return line;
}

std::string dialogUsage(const std::string& program) {
    return "Usage: " + program +
           " [OPTION]... [QT-OPTION]... [FILE]...\n"
           "Opens the dialog that backs up the programs of a GSP-2101 effects device\n"
           "and sends program files back to it; with FILEs (as the desktop opens a\n"
           "program file), it asks to send them to the device once it is up. It needs\n"
           "a display; kelvara-retrieve and kelvara-send do the same on the command\n"
           "line.\n"
           "\n" +
           cli::optionsHelp(kDialogOptions) +
           "\n"
           "Qt's standard options are passed on to Qt: -platform NAME, -display NAME,\n"
           "-geometry GEOMETRY, -style NAME, -stylesheet FILE, -reverse and the like.\n"
           "Exit status: 0 the dialog was closed; 1 there is no display to open it on,\n"
           "or standard output failed; 2 an argument was refused.\n"
           "MIDI: KELVARA_MIDI=" +
           midi::driverKeys("|") +
           ", KELVARA_MIDI_IN, KELVARA_MIDI_OUT,\n"
           "KELVARA_SIM, KELVARA_DEBUG (see kelvara(1)).\n";
}

}  // namespace kelvara::app
