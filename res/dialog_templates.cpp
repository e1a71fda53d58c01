#include "res/dialog_templates.h"

#include "platform/framework/core/afx_constants.h"
#include "res/destination_texts.h"
#include "res/resource.h"
#include "res/version.h"

#include <array>

namespace kelvara::res {
namespace {

using framework::ControlKind;
using framework::ControlTemplate;
using framework::DialogTemplate;
using framework::IDCANCEL;
using framework::IDOK;
using framework::kNoControlId;

// Template order is the tab order, which follows the eye: the fields and
// "..." first, then the buttons, Go and Stop, then Exit, About and Menu down
// the right, then Open Folder under the status group. Each label comes just
// before its field, so that its access key moves the focus there. The
// labels are as wide as their texts are in dialog units in common desktop
// fonts, with a little to spare, and centred on their fields' rows, whose
// text Qt centres; the destination field takes the rest of its row, so a
// folder in a home directory shows whole. Go is the default button: Enter
// in a field starts the run.
constexpr std::array<ControlTemplate, 21> kRetrievalControls{{
    {kNoControlId, ControlKind::Static, "S&tart Program:", {7, 17, 51, 8}},
    {IDC_START_PROGRAM, ControlKind::Edit, "", {60, 14, 40, 14}},
    {kNoControlId, ControlKind::Static, "&End Program:", {7, 35, 51, 8}},
    {IDC_END_PROGRAM, ControlKind::Edit, "", {60, 32, 40, 14}},
    {kNoControlId, ControlKind::Static, "Save as Program &Number:", {7, 56, 89, 8}},
    {IDC_SAVE_AS_PROGRAM, ControlKind::Edit, "", {98, 53, 40, 14}},
    {kNoControlId, ControlKind::Static, kDestDirLabel, {7, 74, 58, 8}},
    {IDC_DEST_DIR, ControlKind::Edit, "", {67, 71, 185, 14}},
    {IDC_BROWSE_DEST, ControlKind::PushButton, "...", {254, 71, 20, 14}},
    {IDC_GO, ControlKind::DefaultPushButton, "&Go", {107, 14, 50, 14}},
    {IDC_STOP, ControlKind::PushButton, "&Stop", {107, 31, 50, 14}},
    {IDOK, ControlKind::PushButton, "E&xit", {224, 7, 50, 14}},
    {IDC_ABOUT, ControlKind::PushButton, "&About", {224, 26, 50, 14}},
    {IDC_MENU, ControlKind::MenuButton, "&Menu", {224, 45, 50, 14}},
    {IDC_STATUS, ControlKind::Static, "", {19, 97, 241, 25}, true},
    {kNoControlId, ControlKind::GroupBox, "Status", {7, 88, 267, 40}},
    // Inside the "Status" group, under the status text; takes no focus, so
    // its place in the order does not matter.
    {IDC_PROGRESS, ControlKind::ProgressBar, "", {19, 122, 241, 3}},
    // What the last run saved and did not, in up to two lines.
    {IDC_SUMMARY, ControlKind::Static, "", {7, 133, 205, 17}, true},
    {IDC_OPEN_FOLDER, ControlKind::PushButton, "&Open Folder", {216, 133, 58, 14}},
    // Under the summary, for the programs it names as not saved.
    {IDC_RETRY_NOT_SAVED, ControlKind::PushButton, "&Retry Not Saved", {7, 153, 72, 14}},
    {IDC_NOT_SAVED_DETAILS, ControlKind::PushButton, "Deta&ils...", {83, 153, 50, 14}},
}};

constexpr std::array<ControlTip, 8> kRetrievalTips{{
    {IDC_START_PROGRAM, "The first program to back up, 1 to 200"},
    {IDC_END_PROGRAM, "The last program to back up, 1 to 200, not before the first"},
    {IDC_SAVE_AS_PROGRAM,
     "0 keeps each program's own number; 1 to 200 saves every program under that number"},
    {IDC_DEST_DIR, "The folder the backup goes into: one file per program, NAME(NUMBER).gsp-2101"},
    {IDC_BROWSE_DEST, "Choose the destination folder"},
    {IDC_OPEN_FOLDER, "Show the last run's folder in the file manager"},
    {IDC_RETRY_NOT_SAVED, "Ask again for exactly the programs the last run did not save"},
    {IDC_NOT_SAVED_DETAILS,
     "Each program the last run did not save, and why; you can copy the list"},
}};

// The icon beside the text, the version line, what
// the program does, its copyright and licence; OK at the bottom right,
// where the eye ends.
constexpr std::array<ControlTemplate, 6> kAboutControls{{
    {kNoControlId, ControlKind::StaticIcon, "", {16, 14, 21, 20}, false, IDI_APP_ICON},
    {kNoControlId, ControlKind::Static, KELVARA_ABOUT_VERSION_LINE, {49, 17, 161, 8}},
    {kNoControlId, ControlKind::Static, kAboutDescription, {49, 32, 161, 17}, true},
    {kNoControlId, ControlKind::Static, KELVARA_COPYRIGHT, {49, 57, 161, 17}, true},
    {kNoControlId, ControlKind::Static, kAboutLicence, {49, 76, 161, 26}, true},
    {IDOK, ControlKind::DefaultPushButton, "OK", {160, 113, 50, 14}},
}};

// Template order is the tab order: the driver and Refresh beside it (it
// lists the ports again, it does not close the dialog), the input list, the
// output list, then Find Device (which chooses the ports where the device
// answers), OK and Cancel, which a button box puts in the desktop's order; each label's access key
// focuses the control after it. The dialog is laid out in rows and the user may resize it: the
// lists share what room it gains, and the labels and the text under the lists wrap, that text
// always with all its lines (why a driver has no ports, what the environment decides, the last
// run's ports). The rects give the lists' size at the dialog's opening size.
constexpr std::array<ControlTemplate, 12> kPortsControls{{
    {kNoControlId, ControlKind::Static, "&Driver:", {7, 10, 30, 8}},
    {IDC_PORTS_DRIVER, ControlKind::ComboBox, "", {40, 7, 150, 14}, false, 0, false, true, 1},
    {IDC_PORTS_REFRESH,
     ControlKind::PushButton,
     "&Refresh",
     {194, 7, 53, 14},
     false,
     0,
     false,
     true},
    {kNoControlId, ControlKind::Static, "&Input (what the device sends):", {7, 28, 240, 8}, true},
    {IDC_PORTS_INPUT, ControlKind::ListBox, "", {7, 38, 240, 56}, false, 0, false, false, 1},
    {kNoControlId,
     ControlKind::Static,
     "&Output (what the device receives):",
     {7, 99, 240, 8},
     true},
    {IDC_PORTS_OUTPUT, ControlKind::ListBox, "", {7, 109, 240, 56}, false, 0, false, false, 1},
    {IDC_PORTS_NOTICE, ControlKind::Static, "", {7, 170, 240, 41}, true},
    {kNoControlId, ControlKind::ButtonBox, "", {7, 216, 240, 14}},
    {IDC_PORTS_FIND, ControlKind::PushButton, "&Find Device", {}, false, 0, true},
    {IDOK, ControlKind::DefaultPushButton, "OK", {}, false, 0, true},
    {IDCANCEL, ControlKind::PushButton, "Cancel", {}, false, 0, true},
}};

}  // namespace

const DialogTemplate& retrievalDialogTemplate() {
    static const DialogTemplate dialog{IDD_RETRIEVAL_DIALOG, 281, 174, "Kelvara", true,
                                       kRetrievalControls};
    return dialog;
}

std::span<const ControlTip> retrievalTips() {
    return kRetrievalTips;
}

const DialogTemplate& aboutDialogTemplate() {
    static const DialogTemplate dialog{IDD_ABOUTBOX,    217,   134,
                                       "About Kelvara", false, kAboutControls};
    return dialog;
}

const DialogTemplate& portsDialogTemplate() {
    static const DialogTemplate dialog{IDD_PORTS_DIALOG, 254, 237, "MIDI Ports", false,
                                       kPortsControls,   true};
    return dialog;
}

}  // namespace kelvara::res
