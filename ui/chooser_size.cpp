#include "ui/chooser_size.h"

#include "device/gsp2101/gsp2101_model.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace kelvara::ui {

void fitChooser(QFileDialog& chooser) {
    const QFontMetrics metrics(chooser.font());
    const int character = metrics.averageCharWidth();
    chooser.resize(character * 120, metrics.lineSpacing() * 30);
    auto* view = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;  // a chooser of the desktop's own
    // The widest texts each column shows: the list writes dates in the
    // system's short format, and sizes such as "999.9 KiB".
    const QString date = QLocale::system().toString(
        QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    const int padding = character * 4;
    QHeaderView* header = view->header();
    header->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("999.9 KiB")) + padding);
    // The type column: "gsp-2101 File", the extension without its dot.
    const QString type =
        QString::fromStdString(device::gsp2101::model().fileNames().extension().substr(1)) +
        QStringLiteral(" File");
    header->resizeSection(2, metrics.horizontalAdvance(type) + padding);
    header->resizeSection(3, metrics.horizontalAdvance(date) + padding);
}

}  // namespace kelvara::ui
