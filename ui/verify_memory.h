// The window menu's "Verify Each Program", kept for the next start in the
// settings file (ui/settings_file.h), key "verify" in [Retrieval].
#pragma once

namespace kelvara::ui {

// Off until it was first switched on (and when the file cannot be read).
bool rememberedVerify();

// A file that cannot be written is let be: the next start then shows the
// setting remembered before.
void rememberVerify(bool verify);

}  // namespace kelvara::ui
