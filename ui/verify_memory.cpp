/*
 * Reads and writes one boolean through a QSettings object opened afresh for each call, a missing
 * key reading as false.
 */
#include "ui/verify_memory.h"

#include "ui/settings_file.h"

namespace kelvara::ui {
namespace {

constexpr char kVerifyKey[] = "Retrieval/verify";

}  // namespace

bool rememberedVerify() {
    return settingsFile().value(kVerifyKey, false).toBool();
}

void rememberVerify(bool verify) {
    QSettings store = settingsFile();
    store.setValue(kVerifyKey, verify);
    keepSettings(store);
}

}  // namespace kelvara::ui
