/*
 * Keeps one settings value, the destination folder, and works out a proposal for when none is
 * stored. Reading and writing share one key, so what one run stores is what the next start finds.
 * The proposal is only computed, neither stored nor created on disk.
 */
#include "ui/destination_memory.h"

#include "res/destination_texts.h"
#include "ui/settings_file.h"

#include <QDir>
#include <QStandardPaths>

namespace kelvara::ui {
namespace {

constexpr char kDestinationKey[] = "Retrieval/destination";

}  // namespace

std::optional<std::string> rememberedDestination() {
    const QVariant value = settingsFile().value(kDestinationKey);
    // A stored empty text is still valid and comes back as an empty string, not as nullopt.
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

std::string initialDestination() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty path when it cannot determine the location.
    if (documents.isEmpty())
        documents = QDir::homePath();
    const QString folder =
        documents + QLatin1Char('/') +
        QString::fromUtf8(res::kInitialDestFolderName.data(),
                          static_cast<qsizetype>(res::kInitialDestFolderName.size())) +
        QLatin1Char('/');
    return QDir::toNativeSeparators(folder).toStdString();
}

void rememberDestination(const std::string& folder) {
    QSettings store = settingsFile();
    store.setValue(kDestinationKey, QString::fromStdString(folder));
    keepSettings(store);
}

}  // namespace kelvara::ui
