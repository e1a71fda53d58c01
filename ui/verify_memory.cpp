#include "ui/verify_memory.h"

#include "ui/settings_file.h"

namespace kelvara::ui {
namespace {

constexpr char kKey[] = "Retrieval/verify";

}  // namespace

bool rememberedVerify() {
    return settingsFile().value(kKey, false).toBool();
}

void rememberVerify(bool verify) {
    QSettings store = settingsFile();
    store.setValue(kKey, verify);
    store.sync();
}

}  // namespace kelvara::ui
