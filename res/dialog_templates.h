// The program's dialog templates, laid out in dialog units.
#pragma once

#include "platform/framework/dialog_template.h"

namespace kelvara::res {

const framework::DialogTemplate& retrievalDialogTemplate();  // IDD_RETRIEVAL_DIALOG
const framework::DialogTemplate& aboutDialogTemplate();      // IDD_ABOUTBOX
const framework::DialogTemplate& portsDialogTemplate();      // IDD_PORTS_DIALOG

// One line under the version in the About box: what the program does.
inline constexpr char kAboutDescription[] = "Backs up GSP-2101 programs";

}  // namespace kelvara::res
