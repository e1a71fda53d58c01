/*
 * Hands out the application's current font and measures whichever font it is given, so layout and
 * measurement must use the same one.
 */
#include "platform/framework/dialog_font.h"

#include <QApplication>
#include <QFontMetrics>

namespace kelvara::framework {

QFont dialogFont() {
    return QApplication::font();
}

DialogBaseUnits dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(QString::fromLatin1(kAverageWidthSample)), metrics.height()};
}

}  // namespace kelvara::framework
