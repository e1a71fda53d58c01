// How the framework reports an exception that leaves a command handler: the
// handler's locals are gone, the box is shown, and the dialog goes on.
#pragma once

#include <functional>

class CFileException;

namespace kelvara::framework {

// The file error's text with the stop-sign icon, captioned with the
// application title.
void reportFileException(const CFileException& error);

// "Out of memory." with the exclamation icon, captioned with the title.
void reportOutOfMemory();

// Runs a handler; a CFileException or an allocation failure that leaves it
// is reported as above and goes no further.
void runGuarded(const std::function<void()>& handler);

}  // namespace kelvara::framework
