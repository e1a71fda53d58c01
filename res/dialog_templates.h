// The program's dialog templates, laid out in dialog units.
#pragma once

#include "platform/framework/core/dialog_template.h"
#include "res/resource.h"

#include <span>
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
// One for each field and button that needs more than its label says,
// beside the template's controls.
std::span<const ControlTip> retrievalTips();

}  // namespace kelvara::res
