/*
 * Opens the program's settings for a caller and flushes what the caller set, telling the user
 * about the first failure. The caller owns the object from settingsFile() and passes that same
 * object to keepSettings() after setting its values.
 */
#include "ui/settings_file.h"

#include "platform/framework/core/afx_constants.h"
#include "platform/framework/message_box.h"
#include "res/settings_texts.h"

#include <QFileInfo>

namespace kelvara::ui {
namespace {

// The organisation and the application are both "kelvara", so the file is
// kelvara/kelvara.conf wherever the desktop keeps settings.
constexpr char kOrganisation[] = "kelvara";
constexpr char kApplication[] = "kelvara";

}  // namespace

QSettings settingsFile() {
    // QSettings can be neither copied nor moved; returning the unnamed object constructs it
    // directly in the caller's variable, which a named local would not allow.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
}

void keepSettings(QSettings& store) {
    store.sync();
    static bool said = false;
    if (store.status() == QSettings::NoError || said)
        return;
    said = true;
    const QString file = store.fileName();
    const char* why = QFileInfo(file).isDir()                    ? "is a folder"
                      : store.status() == QSettings::FormatError ? "is not a settings file"
                                                                 : "cannot be written";
    framework::AfxMessageBox(res::kSettingsNotKept, framework::MB_ICONEXCLAMATION, 0,
                             res::settingsNotKeptDetail(file.toStdString(), why));
}

}  // namespace kelvara::ui
