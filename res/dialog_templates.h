// The program's dialog templates, laid out in dialog units.
#pragma once

#include "platform/framework/core/dialog_template.h"
#include "res/resource.h"

#include <array>
#include <string_view>

namespace kelvara::res {

const framework::DialogTemplate& retrievalDialogTemplate();  // IDD_RETRIEVAL_DIALOG
const framework::DialogTemplate& aboutDialogTemplate();      // IDD_ABOUTBOX
const framework::DialogTemplate& portsDialogTemplate();      // IDD_PORTS_DIALOG

// Under the version in the About box: what the program does, and on what
// terms it is given (the copyright line is res/version.h's).
inline constexpr char kAboutDescription[] =
    "Backs up the programs of a GSP-2101 effects device over MIDI, and sends them back.";
inline constexpr char kAboutLicence[] =
    "Free software under the GNU General Public License, version 3 or later; "
    "it comes with no warranty.";

// What each of the main dialog's fields takes, as its tooltip says.
struct ControlTip {
    int id;
    std::string_view text;
};
inline constexpr std::array<ControlTip, 6> kRetrievalTips{{
    {IDC_START_PROGRAM, "The first program to back up, 1 to 200"},
    {IDC_END_PROGRAM, "The last program to back up, 1 to 200, not before the first"},
    {IDC_SAVE_AS_PROGRAM,
     "0 keeps each program's own number; 1 to 200 saves every program under that number"},
    {IDC_DEST_DIR, "The folder the backup goes into: one file per program, NAME(NUMBER).gsp-2101"},
    {IDC_BROWSE_DEST, "Choose the destination folder"},
    {IDC_OPEN_FOLDER, "Show the last run's folder in the file manager"},
}};

}  // namespace kelvara::res
