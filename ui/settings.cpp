/*
 * Reads and writes the dialog's remembered values through one QSettings object, with a fallback
 * where a key was never stored. The methods that keep a value set their keys and then call keep(),
 * which flushes the file and reports a failure. A port selection also goes on to the MIDI layer,
 * either right after it was kept or through usePortSelection().
 */
#include "ui/settings.h"

#include "platform/framework/core/afx_constants.h"
#include "platform/framework/message_box.h"
#include "platform/midi/selection/midi_ports.h"
#include "res/destination_texts.h"
#include "res/settings_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvara::ui {
namespace {

// The organisation and the application are both "kelvara", so the file is
// kelvara/kelvara.conf wherever the desktop keeps settings.
constexpr char kOrganisation[] = "kelvara";
constexpr char kApplication[] = "kelvara";

// The part before the slash becomes the section in the file and the rest the key in it, so
// renaming one of these loses the value users have stored.
constexpr char kDestination[] = "Retrieval/destination";
constexpr char kVerify[] = "Retrieval/verify";
constexpr char kDriver[] = "Ports/driver";
constexpr char kInput[] = "Ports/input";
constexpr char kOutput[] = "Ports/output";

std::string initialDestination() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty path when it cannot determine the location; without the home folder in
    // its place the result would start at the root.
    if (documents.isEmpty())
        documents = QDir::homePath();
    // The name's length is passed along, so the conversion does not depend on a terminating zero.
    // /home/user/Documents thus gives /home/user/Documents/GSP-2101/.
    const QString folder =
        documents + QLatin1Char('/') +
        QString::fromUtf8(res::kInitialDestFolderName.data(),
                          static_cast<qsizetype>(res::kInitialDestFolderName.size())) +
        QLatin1Char('/');
    return QDir::toNativeSeparators(folder).toStdString();
}

}  // namespace

Settings::Settings()
    : m_file(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication) {}

std::string Settings::destination() const {
    const QVariant value = m_file.value(kDestination);
    // Only a missing key brings the initial folder; a destination stored as empty text is valid
    // and comes back empty.
    return value.isValid() ? value.toString().toStdString() : initialDestination();
}

void Settings::keepDestination(const std::string& folder) {
    m_file.setValue(kDestination, QString::fromStdString(folder));
    keep();
}

bool Settings::verify() const {
    return m_file.value(kVerify, false).toBool();
}

void Settings::keepVerify(bool verify) {
    m_file.setValue(kVerify, verify);
    keep();
}

std::optional<midi::PortSelection> Settings::portSelection() const {
    // The driver key alone decides whether a choice exists; a missing input or output then reads
    // as an empty string.
    if (!m_file.contains(kDriver))
        return std::nullopt;
    return midi::PortSelection{m_file.value(kDriver).toString().toStdString(),
                               m_file.value(kInput).toString().toStdString(),
                               m_file.value(kOutput).toString().toStdString()};
}

void Settings::keepPortSelection(const midi::PortSelection& selection) {
    m_file.setValue(kDriver, QString::fromStdString(selection.driver));
    m_file.setValue(kInput, QString::fromStdString(selection.input));
    m_file.setValue(kOutput, QString::fromStdString(selection.output));
    keep();
    // Reached even when the file could not be written, since keep() returns either way, so the
    // choice still applies to this session.
    midi::setPortSelection(selection);
}

void Settings::usePortSelection() const {
    if (const auto selection = portSelection())
        midi::setPortSelection(*selection);
}

void Settings::keep() {
    m_file.sync();
    static bool said = false;
    // The flag is shared by every Settings object and set before the box opens, so a call arriving
    // while the box is up returns here.
    if (m_file.status() == QSettings::NoError || said)
        return;
    said = true;
    const QString file = m_file.fileName();
    // The folder test comes first, so a folder at that path is named as such whichever error
    // status Qt reports.
    const char* why = QFileInfo(file).isDir()                     ? "is a folder"
                      : m_file.status() == QSettings::FormatError ? "is not a settings file"
                                                                  : "cannot be written";
    framework::AfxMessageBox(res::kSettingsNotKept, framework::MB_ICONEXCLAMATION, 0,
                             res::settingsNotKeptDetail(file.toStdString(), why));
}

}  // namespace kelvara::ui
