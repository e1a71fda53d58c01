// Before the dialog program builds its application: without a display, Qt
// aborts with several lines about platform plugins and exit status 134. The
// program says in one line what is missing, points to the command line,
// which needs no display, and ends with status 1.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kelvara::app {

using EnvironmentLookup = std::function<const char*(const char*)>;

// The line to print when nothing names a display for Qt to open (no
// DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM); nothing when one is
// named.
std::optional<std::string> missingDisplayMessage(const EnvironmentLookup& environment);

// The line to print when a display is named but Qt cannot open it.
std::string unreachableDisplayMessage(const EnvironmentLookup& environment);

// While it lives, Qt's messages are held back; if Qt gives up (a fatal
// message: no platform could be opened), the program prints
// unreachableDisplayMessage() and ends with status 1. Once it goes, the
// messages held back are passed on as Qt would have printed them.
// KELVARA_DEBUG passes them on at once.
class DisplayOpenGuard {
  public:
    DisplayOpenGuard();
    ~DisplayOpenGuard();
    DisplayOpenGuard(const DisplayOpenGuard&) = delete;
    DisplayOpenGuard& operator=(const DisplayOpenGuard&) = delete;
};

inline constexpr int kNoDisplayExitStatus = 1;

}  // namespace kelvara::app
