#include "ui/destination_memory.h"

#include "ui/settings_file.h"

namespace kelvara::ui {
namespace {

constexpr char kKey[] = "Retrieval/destination";

}  // namespace

std::optional<std::string> rememberedDestination() {
    const QVariant value = settingsFile().value(kKey);
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

void rememberDestination(const std::string& folder) {
    QSettings store = settingsFile();
    store.setValue(kKey, QString::fromStdString(folder));
    store.sync();
}

}  // namespace kelvara::ui
