#include "ui/destination_memory.h"

#include <QSettings>

namespace kelvara::ui {
namespace {

// The organisation and the application are both "kelvara", so the file is
// kelvara/kelvara.conf wherever the desktop keeps settings.
constexpr char kOrganisation[] = "kelvara";
constexpr char kApplication[] = "kelvara";
constexpr char kKey[] = "Retrieval/destination";

QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
}

}  // namespace

std::optional<std::string> rememberedDestination() {
    const QVariant value = settings().value(kKey);
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

void rememberDestination(const std::string& folder) {
    QSettings store = settings();
    store.setValue(kKey, QString::fromStdString(folder));
    store.sync();
}

}  // namespace kelvara::ui
