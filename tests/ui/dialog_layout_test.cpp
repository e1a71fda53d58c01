// The dialogs (main, About, ports) laid out in the desktop's font at the sizes desktops use: every
// text fits its control, no two controls overlap, everything lies inside the
// window, and the window grows with the font.
#include "platform/framework/core/dialog_units.h"
#include "res/dialog_templates.h"
#include "res/resource.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/about_dlg.h"
#include "ui/ports_dlg.h"
#include "ui/retrieval_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QtTest>

#include <vector>

using namespace kelvara::framework;
using kelvara::testing::runModal;

namespace {

// What one control needs to show its text whole, in pixels.
QSize neededFor(const QWidget& control) {
    const QFontMetrics metrics = control.fontMetrics();
    const auto textWidth = [&](QString text) {
        return metrics.horizontalAdvance(text.remove(QLatin1Char('&')));
    };
    if (auto* button = qobject_cast<const QPushButton*>(&control)) {
        // The style's margin on each side of the text, and the frame.
        const int margin = control.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &control);
        return {textWidth(button->text()) + 2 * margin, metrics.height() + 4};
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(&control))
        return {metrics.averageCharWidth() * 2, edit->minimumSizeHint().height()};
    if (auto* group = qobject_cast<const QGroupBox*>(&control))
        return {textWidth(group->title()) + metrics.averageCharWidth() * 2, metrics.height()};
    if (auto* label = qobject_cast<const QLabel*>(&control)) {
        if (!label->pixmap().isNull())
            return label->pixmap().deviceIndependentSize().toSize();
        if (label->wordWrap())  // its lines at its width; the status line's text comes later
            return {0, label->text().isEmpty() ? 0 : label->heightForWidth(label->width())};
        return {textWidth(label->text()), metrics.height()};
    }
    return {0, 0};
}

struct Layout {
    QSize window;
    std::vector<QString> problems;
};

// Every control of the running dialog against its neighbours and its text.
Layout inspect(CDialog& dialog) {
    Layout layout;
    QWidget* window = dialog.GetSafeHwnd();
    layout.window = window->size();
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        const QString name = control->metaObject()->className() + QStringLiteral(" \"") +
                             kelvara::framework::controlText(control).c_str() + "\"";
        const QSize needed = neededFor(*control);
        if (needed.width() > control->width() || needed.height() > control->height())
            layout.problems.push_back(QStringLiteral("%1 needs %2x%3, has %4x%5")
                                          .arg(name)
                                          .arg(needed.width())
                                          .arg(needed.height())
                                          .arg(control->width())
                                          .arg(control->height()));
        if (!window->rect().contains(control->geometry()))
            layout.problems.push_back(name + " reaches outside the window");
        if (qobject_cast<QGroupBox*>(control))
            continue;  // the frame around the status line holds other controls
        for (QWidget* other : controls) {
            if (other == control || qobject_cast<QGroupBox*>(other))
                continue;
            if (control < other && control->geometry().intersects(other->geometry()))
                layout.problems.push_back(name + " overlaps " + other->metaObject()->className() +
                                          " \"" + kelvara::framework::controlText(other).c_str() +
                                          "\"");
        }
    }
    return layout;
}

Layout layoutOf(CDialog& dialog) {
    Layout layout;
    runModal(dialog, [&] {
        layout = inspect(dialog);
        dialog.EndDialog(IDCANCEL);
    });
    return layout;
}

}  // namespace

class DialogLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        m_desktopFont = QApplication::font();
    }
    void cleanup() { QApplication::setFont(m_desktopFont); }

    void fitsInTheDesktopsFont_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        for (int points : {8, 9, 10, 11, 12, 14, 18})
            QTest::addRow("DejaVu Sans %d pt", points) << "DejaVu Sans" << points;
        QTest::addRow("DejaVu Sans Condensed 10 pt") << "DejaVu Sans Condensed" << 10;
        QTest::addRow("DejaVu Serif 10 pt") << "DejaVu Serif" << 10;
    }

    void fitsInTheDesktopsFont() {
        QFETCH(QString, family);
        QFETCH(int, points);
        QApplication::setFont(QFont(family, points));

        CRetrievalDlg main;
        const Layout mainLayout = layoutOf(main);
        QCOMPARE(mainLayout.problems, std::vector<QString>{});
        CAboutDlg about;
        const Layout aboutLayout = layoutOf(about);
        QCOMPARE(aboutLayout.problems, std::vector<QString>{});
        // With the reasons this machine has for no ALSA and no JACK ports
        // under the lists.
        CPortsDlg ports;
        const Layout portsLayout = layoutOf(ports);
        QCOMPARE(portsLayout.problems, std::vector<QString>{});

        // The window is the template's size in the font's own dialog units.
        const QFontMetrics metrics(QApplication::font());
        const DialogBaseUnits base{
            metrics.horizontalAdvance(QString::fromLatin1(kAverageWidthSample)), metrics.height()};
        const auto& tmpl = kelvara::res::retrievalDialogTemplate();
        const DialogRect client = dialogToPixels({0, 0, tmpl.width, tmpl.height}, base);
        QCOMPARE(mainLayout.window, QSize(client.width, client.height));
    }

    // The dialog follows the font, not a size of its own.
    void growsWithTheFont() {
        QApplication::setFont(QFont("DejaVu Sans", 8));
        CRetrievalDlg small;
        const QSize smallSize = layoutOf(small).window;
        QApplication::setFont(QFont("DejaVu Sans", 14));
        CRetrievalDlg large;
        const QSize largeSize = layoutOf(large).window;
        QVERIFY2(
            largeSize.width() > smallSize.width() * 3 / 2,
            qPrintable(
                QStringLiteral("%1 against %2").arg(largeSize.width()).arg(smallSize.width())));
        QVERIFY(largeSize.height() > smallSize.height() * 3 / 2);
    }

    // The ports dialog is the user's to size: it opens within the screen
    // even in a large font, and at its least size, at a narrow or a wide
    // one, nothing is cut off and the text under the lists has all its
    // lines (here the longest it says, with every part set in the
    // environment, as make run sets them).
    void thePortsDialogResizesAndKeepsItsTextWhole() {
        QApplication::setFont(QFont("DejaVu Sans", 18));
        qputenv("KELVARA_MIDI", "sim");
        qputenv("KELVARA_MIDI_IN", "GSP-2101 (simulated)");
        qputenv("KELVARA_MIDI_OUT", "GSP-2101 (simulated)");
        CPortsDlg ports;
        QSize opened, least;
        bool fixed = true;
        std::vector<QString> problems;
        runModal(ports, [&] {
            QWidget* window = ports.GetSafeHwnd();
            opened = window->size();
            least = window->minimumSize();
            fixed = window->minimumSize() == window->maximumSize();
            const auto at = [&](QSize size) {
                window->resize(size);
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                for (const QString& problem : inspect(ports).problems)
                    problems.push_back(
                        QStringLiteral("%1x%2: ").arg(size.width()).arg(size.height()) + problem);
            };
            at(opened);
            at(least);
            at(QSize(least.width(), 1000));
            at(QSize(1400, least.height()));
            at(QSize(1400, 1000));
            ports.EndDialog(IDCANCEL);
        });
        for (const char* variable : {"KELVARA_MIDI", "KELVARA_MIDI_IN", "KELVARA_MIDI_OUT"})
            qunsetenv(variable);
        QVERIFY(!fixed);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(
            opened.height() < screen.height() && opened.width() < screen.width(),
            qPrintable(QStringLiteral("opened at %1x%2").arg(opened.width()).arg(opened.height())));
        QCOMPARE(problems, std::vector<QString>{});
    }

  private:
    QFont m_desktopFont;
    kelvara::testing::SettingsSandbox m_settings;  // nothing of the user's is read or written
};

QTEST_MAIN(DialogLayoutTest)
#include "dialog_layout_test.moc"
