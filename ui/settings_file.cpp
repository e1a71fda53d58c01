#include "ui/settings_file.h"

namespace kelvara::ui {
namespace {

// The organisation and the application are both "kelvara", so the file is
// kelvara/kelvara.conf wherever the desktop keeps settings.
constexpr char kOrganisation[] = "kelvara";
constexpr char kApplication[] = "kelvara";

}  // namespace

QSettings settingsFile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
}

}  // namespace kelvara::ui
