/*
 * Turns file errors and failed allocations that leave a handler into message boxes, so that
 * runGuarded returns normally after either.
 */
#include "platform/framework/exception_report.h"

#include "platform/file/file_exception.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/core/framework_strings.h"
#include "platform/framework/message_box.h"

#include <new>

namespace kelvara::framework {

void reportFileException(const CFileException& error) {
    AfxMessageBox(error.reportText(), MB_ICONSTOP);
}

void reportOutOfMemory() {
    AfxMessageBox(kOutOfMemory, MB_ICONEXCLAMATION);
}

void runGuarded(const std::function<void()>& handler) {
    try {
        // Other exception types are not caught here and pass on to the caller of runGuarded.
        handler();
    } catch (const CFileException& error) {
        reportFileException(error);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory();
    }
}

}  // namespace kelvara::framework
