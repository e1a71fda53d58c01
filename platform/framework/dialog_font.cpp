#include "platform/framework/dialog_font.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace kelvara::framework {

QFont dialogFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(kDialogFontPointSize);
    return font;
}

DialogBaseUnits dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    return baseUnitsFromFont(metrics.horizontalAdvance(QString::fromLatin1(kAverageWidthSample)),
                             metrics.height());
}

}  // namespace kelvara::framework
