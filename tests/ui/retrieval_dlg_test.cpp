// The main dialog on real widgets: its start, its fields and their
// validation, the ways it ends, its window menu and the About box.
#include "ui/retrieval_dlg.h"
#include "exchange/stop_flag.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/core/application_title.h"
#include "res/resource.h"
#include "res/string_table.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/folder_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvara::framework;
using kelvara::testing::button;
using kelvara::testing::MessageBoxRecorder;
using kelvara::testing::ModalCloser;
using kelvara::testing::runModal;

namespace {

// The cast gives null when the id belongs to no line edit, and the callers use the result at once,
// so pass only ids of text fields on a dialog whose widgets exist.
QLineEdit* edit(CDialog& dialog, int id) {
    return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
}

// Finds the id by asking the dialog for the widget of each id listed and comparing pointers. A
// widget that is not in the list comes back as 0, so a control added to the tab order has to be
// added here too, or the tab test sees a 0 in its place.
int controlId(CDialog& dialog, const QWidget* widget) {
    for (int id :
         {IDOK, IDC_START_PROGRAM, IDC_END_PROGRAM, IDC_STATUS, IDC_GO, IDC_SAVE_AS_PROGRAM,
          IDC_STOP, IDC_DEST_DIR, IDC_BROWSE_DEST, IDC_ABOUT, IDC_MENU, IDC_OPEN_FOLDER})
        if (dialog.GetDlgItem(id) == widget)
            return id;
    return 0;
}

// The folder the first start proposes.
QString documentsFolder() {
    // Asked of Qt on each call, so the expected path follows the documents folder of the account
    // that runs the tests. The closing slash belongs to it, since the tests compare the field's
    // whole text.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/GSP-2101/";
}

// The dialog with members unlike the defaults, so that a member left alone
// by a rejected store can be told from one that was written.
struct SeededDialog {
    // The three seeds differ from each other and from the values a new dialog shows (1, 1 and 0).
    // After "12a" in the start field the member still reads 3, so nothing was stored; after "201"
    // it reads 201, so the value was stored before it was judged.
    SeededDialog() {
        dlg.m_inputs.startProgram = 3;
        dlg.m_inputs.endProgram = 4;
        dlg.m_inputs.saveAsProgram = 5;
    }
    CRetrievalDlg dlg;
};

}  // namespace

// Each test builds its dialogs on the stack and hands runModal a lambda that works the widgets
// while the dialog is up. The lambdas mostly copy what they see into locals, and the checks follow
// once the dialog has ended: a failed QCOMPARE returns from the function it stands in, which
// inside a lambda would skip the EndDialog below it.
class RetrievalDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // By default Qt asks the application to quit when its last visible window closes. The tests
    // close one dialog after another in the same process, so this has to be off before the first
    // of them.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    // Every test starts as the first start does.
    void init() { m_settings = std::make_unique<kelvara::testing::SettingsSandbox>(); }
    // Destroys the sandbox before the next init makes another. The assignment in init alone would
    // build the new one while the old one still lived, and the two lifetimes would overlap.
    void cleanup() { m_settings.reset(); }

    // The focus in the first field and Go the default button, so that a range
    // typed and Enter start a run (shell_test); the destination in the
    // user's documents.
    void startsIdleWithTheFocusInTheFirstField() {
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        QStringList fields, labels;
        QString status, title;
        // Each flag starts at the opposite of what is checked below, so a lambda that never ran,
        // or ended early, fails the test instead of passing on the initial values.
        bool goEnabled = false, stopEnabled = true, fixedSize = false, noMinMax = false,
             hasIcon = false, goIsDefault = false, exitIsDefault = true;
        int focused = 0;
        const auto result = runModal(dlg, [&] {
            QWidget* window = dlg.GetSafeHwnd();
            for (int id : {IDC_START_PROGRAM, IDC_END_PROGRAM, IDC_SAVE_AS_PROGRAM, IDC_DEST_DIR})
                fields << edit(dlg, id)->text();
            status = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_STATUS))->text();
            title = window->windowTitle();
            for (auto* label : window->findChildren<QLabel*>()) labels << label->text();
            goEnabled = dlg.GetDlgItem(IDC_GO)->isEnabled();
            stopEnabled = dlg.GetDlgItem(IDC_STOP)->isEnabled();
            // Equal minimum and maximum sizes leave the user nothing to resize, which is how a Qt
            // window of fixed size shows itself.
            fixedSize = window->minimumSize() == window->maximumSize();
            // The result is zero only when both bits are absent, so either button alone is enough
            // to make this false.
            noMinMax = !(window->windowFlags() &
                         (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            hasIcon = !window->windowIcon().isNull();
            focused = controlId(dlg, window->focusWidget());
            goIsDefault = button(dlg, IDC_GO)->isDefault();
            exitIsDefault = button(dlg, IDOK)->isDefault();
            // The key goes to the focused field and not to the window, as it would from a
            // keyboard, so it has to travel up from the field to end the dialog. The IDCANCEL
            // compared below is the result of this key press.
            QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        });
        QCOMPARE(fields, QStringList({"1", "1", "0", documentsFolder()}));
        QCOMPARE(status, QString("Ready."));
        // The access keys of the labels clash with none of the buttons'.
        for (const QString label :
             {"S&tart Program:", "&End Program:", "Save as Program &Number:", "&Destination dir:"})
            QVERIFY2(labels.contains(label), qPrintable(label));
        QCOMPARE(title, QString("Kelvara"));
        QVERIFY(goEnabled);
        QVERIFY(!stopEnabled);
        QVERIFY(fixedSize);
        QVERIFY(noMinMax);
        QVERIFY(hasIcon);
        QCOMPARE(focused, IDC_START_PROGRAM);
        QVERIFY(goIsDefault);
        QVERIFY(!exitIsDefault);
        QCOMPARE(result, std::intptr_t{IDCANCEL});
        QVERIFY(boxes.boxes.empty());
    }

    // Each field and "..." says what it takes.
    void fieldsHaveTooltips() {
        CRetrievalDlg dlg;
        QStringList tips;
        runModal(dlg, [&] {
            // The order of the ids fixes the indices used below: tips[0] belongs to the start
            // program and tips[3] to the destination. Insert a new id at the end, or adjust those
            // indices.
            for (int id : {IDC_START_PROGRAM, IDC_END_PROGRAM, IDC_SAVE_AS_PROGRAM, IDC_DEST_DIR,
                           IDC_BROWSE_DEST})
                tips << dlg.GetDlgItem(id)->toolTip();
            dlg.EndDialog(IDCANCEL);
        });
        for (const QString& tip : tips) QVERIFY(!tip.isEmpty());
        QVERIFY(tips[0].contains("1 to 200"));
        QVERIFY(tips[3].contains("NAME(NUMBER).gsp-2101"));
    }

    // The fields and "..." first, then the buttons: Go and Stop, then Exit,
    // About and Menu down the right, then Open Folder under the status.
    void tabFollowsTheVisualOrder() {
        CRetrievalDlg dlg;
        std::vector<int> order;
        runModal(dlg, [&] {
            QWidget* window = dlg.GetSafeHwnd();
            // Focus begins in the start field, so eight presses visit the other enabled controls
            // and the ninth has to come back to the start. That last step shows that the cycle
            // closes and that no further control sits in it. The focused widget is read anew for
            // each press, because the key must go to wherever the last one led.
            for (int i = 0; i < 9; ++i) {
                QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
                order.push_back(controlId(dlg, window->focusWidget()));
            }
            dlg.EndDialog(IDCANCEL);
        });
        // Stop and Open Folder are disabled before a run, so Tab passes over
        // them.
        const std::vector<int> expected{IDC_END_PROGRAM,  IDC_SAVE_AS_PROGRAM,
                                        IDC_DEST_DIR,     IDC_BROWSE_DEST,
                                        IDC_GO,           IDOK,
                                        IDC_ABOUT,        IDC_MENU,
                                        IDC_START_PROGRAM};
        QCOMPARE(order, expected);
    }

    // Each row names a field, the text typed, the prompt expected and the value its member holds
    // afterwards. There are two kinds of rejection: text that is no acceptable number leaves the
    // member at its seed (3, 4 or 5), while a number out of range is stored first and then
    // reported, so the member holds the bad value.
    void numberFields_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prompt");  // empty: accepted
        QTest::addColumn<uint>("member");

        const QString positive = "Please enter a positive integer.";
        const QString range1 = "Please enter an integer between 1 and 200.";
        const QString range0 = "Please enter an integer between 0 and 200.";
        QTest::newRow("blanks and tabs") << IDC_START_PROGRAM << " \t12\t "
                                         << "" << 12u;
        QTest::newRow("leading zeros") << IDC_START_PROGRAM << "007"
                                       << "" << 7u;
        QTest::newRow("plus sign") << IDC_END_PROGRAM << "+7"
                                   << "" << 7u;
        // The text is "7" and 30 blanks, 31 characters in all, and then an "x" as the 32nd. The
        // "x" is cut off before parsing, so what remains is 7 with trailing blanks, which is
        // accepted; had it been read, this would be a trailing letter like "12a".
        QTest::newRow("only 31 characters count")
            << IDC_START_PROGRAM << "7" + QString(30, ' ') + "x"
            << "" << 7u;
        QTest::newRow("trailing letter") << IDC_START_PROGRAM << "12a" << positive << 3u;
        QTest::newRow("leading letter") << IDC_START_PROGRAM << "a12" << positive << 3u;
        QTest::newRow("minus") << IDC_END_PROGRAM << "-1" << positive << 4u;
        // A plus sign asks for a positive number, so "+0" is refused as text and the seed 3 stays.
        // The plain "0" further down does parse: it is stored, and only the range check turns it
        // away.
        QTest::newRow("plus zero") << IDC_START_PROGRAM << "+0" << positive << 3u;
        QTest::newRow("empty") << IDC_SAVE_AS_PROGRAM << "" << positive << 5u;
        QTest::newRow("blanks") << IDC_START_PROGRAM << "   " << positive << 3u;
        // 4294967296 is 2 to the power of 32, one more than a 32-bit unsigned member can hold. The
        // value stops at the largest one, 4294967295, and does not wrap round to 0, and the range
        // check then rejects it.
        QTest::newRow("too large for 32 bits")
            << IDC_START_PROGRAM << "4294967296" << range1 << 4294967295u;
        QTest::newRow("start 0") << IDC_START_PROGRAM << "0" << range1 << 0u;
        QTest::newRow("start 201") << IDC_START_PROGRAM << "201" << range1 << 201u;
        QTest::newRow("end 201") << IDC_END_PROGRAM << "201" << range1 << 201u;
        // Zero is valid for this field alone: its range begins at 0 where the other two begin at
        // 1, which is also why its prompt for 201 names a different range.
        QTest::newRow("save-as 0") << IDC_SAVE_AS_PROGRAM << "0"
                                   << "" << 0u;
        QTest::newRow("save-as 201") << IDC_SAVE_AS_PROGRAM << "201" << range0 << 201u;
    }

    // Runs one row: types the text, has the dialog store its fields, and notes the result, the
    // focus and the selection before the dialog closes. The member is checked for accepted and
    // rejected rows alike; the box, focus and selection only for rejected ones.
    void numberFields() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, prompt);
        QFETCH(uint, member);

        MessageBoxRecorder boxes;
        SeededDialog seeded;
        CRetrievalDlg& dlg = seeded.dlg;
        bool stored = false, focusOnField = false;
        QString selected;
        runModal(dlg, [&] {
            edit(dlg, field)->setText(text);
            stored = dlg.UpdateData(true);
            focusOnField = dlg.GetSafeHwnd()->focusWidget() == edit(dlg, field);
            selected = edit(dlg, field)->selectedText();
            dlg.EndDialog(IDCANCEL);
        });

        // Lines the members up so that the field's id can pick one. An id that is neither the
        // start nor the end program falls through to the save-as number, so a row for another
        // field would need its own entry here.
        const std::uint32_t values[] = {dlg.m_inputs.startProgram, dlg.m_inputs.endProgram,
                                        dlg.m_inputs.saveAsProgram};
        const std::uint32_t value = values[field == IDC_START_PROGRAM ? 0
                                           : field == IDC_END_PROGRAM ? 1
                                                                      : 2];
        QCOMPARE(value, std::uint32_t{member});
        QCOMPARE(stored, prompt.isEmpty());
        if (prompt.isEmpty()) {
            QVERIFY(boxes.boxes.empty());
            return;
        }
        // The count is checked before front() is used, since a failed comparison returns at once
        // and front() on an empty list is undefined.
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        const MessageBoxRequest& box = boxes.boxes.front();
        QCOMPARE(QString::fromStdString(box.text), prompt);
        // The framework's prompts carry the program's name as users know it,
        // not the executable's.
        QCOMPARE(box.caption, std::string("Kelvara"));
        QVERIFY(box.icon == MessageIcon::Exclamation);
        QVERIFY(focusOnField);
        // The whole rejected text is selected, so the next key typed replaces it. In the "empty"
        // row both sides are empty strings.
        QCOMPARE(selected, text);
    }

    // The store goes through the fields in order and stops at the first one it rejects. Fields
    // before it are already written, and fields after it keep their old members and raise no box
    // of their own.
    void onlyTheFirstRejectedFieldIsReported() {
        MessageBoxRecorder boxes;
        SeededDialog bothBad;
        runModal(bothBad.dlg, [&] {
            edit(bothBad.dlg, IDC_START_PROGRAM)->setText("x");
            edit(bothBad.dlg, IDC_END_PROGRAM)->setText("y");
            // This text would be acceptable by itself. It is here to show that the store never
            // gets as far as the destination once the start program has failed.
            edit(bothBad.dlg, IDC_DEST_DIR)->setText("later/");
            bothBad.dlg.UpdateData(true);
            bothBad.dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(boxes.texts(), std::vector<std::string>{"Please enter a positive integer."});
        QCOMPARE(bothBad.dlg.m_inputs.endProgram, 4u);
        QCOMPARE(QString::fromStdString(bothBad.dlg.m_inputs.destDir),
                 documentsFolder());  // later fields untouched

        // Fields before the rejected one keep what was just stored.
        boxes.boxes.clear();
        SeededDialog secondBad;
        runModal(secondBad.dlg, [&] {
            edit(secondBad.dlg, IDC_START_PROGRAM)->setText("9");
            // 300 is a readable number, so it reaches the member before the range check refuses
            // it. That is why the member is expected to be 300 below, and not the seed 4.
            edit(secondBad.dlg, IDC_END_PROGRAM)->setText("300");
            secondBad.dlg.UpdateData(true);
            secondBad.dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(boxes.texts(),
                 std::vector<std::string>{"Please enter an integer between 1 and 200."});
        QCOMPARE(secondBad.dlg.m_inputs.startProgram, 9u);
        QCOMPARE(secondBad.dlg.m_inputs.endProgram, 300u);
    }

    void destinationStoredAsTyped() {
        // None of these is a tidy folder path, yet each must be accepted and kept character for
        // character: the store adds no slash, trims no blanks and turns no backslash. An empty
        // destination is accepted as well.
        for (const std::string typed : {"", "no/slash", "  blanks  ", "\\tmp"}) {
            CRetrievalDlg dlg;
            bool stored = false;
            runModal(dlg, [&] {
                edit(dlg, IDC_DEST_DIR)->setText(QString::fromStdString(typed));
                stored = dlg.UpdateData(true);
                dlg.EndDialog(IDCANCEL);
            });
            QVERIFY(stored);
            QCOMPARE(dlg.m_inputs.destDir, typed);
        }
    }

    // "..." opens the chooser where the typed folder is and puts the chosen
    // folder, with its trailing separator, into the field; cancelled, it
    // leaves the field alone. The member follows at the next store.
    void folderChooserFillsTheField() {
        QTemporaryDir home;
        const QString picked = home.path() + "/gsp-backups";
        // The folder to be picked is really created, so that the chooser's answer is a path that
        // exists.
        QVERIFY(QDir().mkpath(picked));
        for (const bool cancel : {false, true}) {
            // An empty answer plays the cancelled chooser. The object is made anew in each round,
            // so its count of showings is 1 both times.
            auto answer = kelvara::testing::ChooserAnswer::folder(cancel ? QString() : picked);
            CRetrievalDlg dlg;
            QString field;
            std::string memberBeforeStore;
            runModal(dlg, [&] {
                edit(dlg, IDC_DEST_DIR)->setText(home.path() + "/");
                qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_BROWSE_DEST))->click();
                field = edit(dlg, IDC_DEST_DIR)->text();
                // Read between the click and the store. It still has to be the documents folder,
                // which shows that browsing writes neither the typed path nor the picked one to
                // the member.
                memberBeforeStore = dlg.m_inputs.destDir;
                dlg.UpdateData(true);
                dlg.EndDialog(IDCANCEL);
            });
            QCOMPARE(answer.shown, 1);
            QCOMPARE(answer.openedAt, home.path());
            QCOMPARE(QString::fromStdString(memberBeforeStore), documentsFolder());
            const QString expected = cancel ? home.path() + "/" : picked + "/";
            QCOMPARE(field, expected);
            QCOMPARE(QString::fromStdString(dlg.m_inputs.destDir), expected);
        }
    }

    // The start folder is found by climbing from the typed path until something exists: with
    // "/not/there/yet/" three levels are dropped to reach the root of the scratch folder.
    // Backslashes count as separators, and the result carries no closing slash.
    void folderChooserStartsAtTheNearestFolderThatExists() {
        QTemporaryDir scratch;
        const std::string root = scratch.path().toStdString();
        const std::string home = QDir::homePath().toStdString();
        QCOMPARE(kelvara::ui::chooserStartFolder(root + "/"), root);
        QCOMPARE(kelvara::ui::chooserStartFolder(root + "/not/there/yet/"), root);
        QCOMPARE(kelvara::ui::chooserStartFolder("\\tmp\\"), std::string("/tmp"));
        QCOMPARE(kelvara::ui::chooserStartFolder(""), home);
        // Here the closing slash is the whole path. Stripping it would leave an empty text, and
        // that means the home folder, as the line above shows.
        QCOMPARE(kelvara::ui::chooserStartFolder("/"), std::string("/"));
    }

    void showWritesEveryMemberBack() {
        CRetrievalDlg shown;
        QString start, end, status;
        runModal(shown, [&] {
            edit(shown, IDC_START_PROGRAM)->setText("typed");
            shown.m_inputs.endProgram = 42;
            shown.m_status = "Retrieving data for program #7";
            // With false the members go to the widgets. The text typed in the start field is not
            // read or judged but overwritten by its member, which is still 1, while the end
            // program and the status show the values just set.
            shown.UpdateData(false);
            start = edit(shown, IDC_START_PROGRAM)->text();
            end = edit(shown, IDC_END_PROGRAM)->text();
            status = qobject_cast<QLabel*>(shown.GetDlgItem(IDC_STATUS))->text();
            shown.EndDialog(IDCANCEL);
        });
        QCOMPARE(start, QString("1"));
        QCOMPARE(end, QString("42"));
        QCOMPARE(status, QString("Retrieving data for program #7"));
    }

    void exitWithRejectedFieldStaysOpen_data() {
        QTest::addColumn<bool>("viaCloseBox");
        QTest::newRow("then Escape") << false;
        QTest::newRow("then the close box") << true;
    }

    // Exit stores the fields first, and 250 lies outside 1 to 200, so the dialog has to stay open.
    // Cancelling afterwards, by key or by close box, must still work although the bad text is in
    // the field.
    void exitWithRejectedFieldStaysOpen() {
        QFETCH(bool, viaCloseBox);
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        bool openAfterExit = false;
        QString selected;
        std::size_t promptsBeforeCancel = 0;
        const auto result = runModal(dlg, [&] {
            QWidget* window = dlg.GetSafeHwnd();
            edit(dlg, IDC_END_PROGRAM)->setText("250");
            qobject_cast<QPushButton*>(dlg.GetDlgItem(IDOK))->click();
            openAfterExit = window->isVisible() && dlg.isModalLoopRunning();
            selected = edit(dlg, IDC_END_PROGRAM)->selectedText();
            // Counted before the cancel, so that a box raised by Exit can be told from one raised
            // by cancelling. Both counts have to be 1.
            promptsBeforeCancel = boxes.boxes.size();
            if (viaCloseBox)
                window->close();
            else
                QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        });
        QVERIFY(openAfterExit);
        QCOMPARE(selected, QString("250"));
        QCOMPARE(promptsBeforeCancel, std::size_t{1});
        QCOMPARE(boxes.boxes.size(), std::size_t{1});  // cancelling validates nothing
        QCOMPARE(result, std::intptr_t{IDCANCEL});
    }

    void aboutBoxFromButtonAndWindowMenu_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<int>("closeKey");
        QTest::newRow("button, Enter") << false << int(Qt::Key_Return);
        QTest::newRow("button, Escape") << false << int(Qt::Key_Escape);
        QTest::newRow("window menu, Enter") << true << int(Qt::Key_Return);
    }

    void aboutBoxFromButtonAndWindowMenu() {
        QFETCH(bool, fromMenu);
        QFETCH(int, closeKey);
        CRetrievalDlg dlg;
        // Has to exist before the About box opens. That box is modal, so the click or menu call
        // that opens it returns only after the box has been closed, and nothing later in the
        // lambda could close it.
        ModalCloser closer(static_cast<Qt::Key>(closeKey));
        QStringList aboutTexts;
        bool okHasFocus = false, iconShown = false, mainBlocked = false;
        closer.inspect = [&](QWidget& box) {
            for (auto* label : box.findChildren<QLabel*>()) {
                if (!label->text().isEmpty())
                    aboutTexts << label->text();
                iconShown = iconShown || !label->pixmap().isNull();
            }
            auto* ok = box.findChild<QPushButton*>();
            okHasFocus = ok && box.focusWidget() == ok && ok->text() == "OK";
            mainBlocked = box.windowModality() == Qt::ApplicationModal;
        };
        QString statusAfter;
        runModal(dlg, [&] {
            QWidget* window = dlg.GetSafeHwnd();
            if (fromMenu) {
                // The right-click menu is the window menu: pick its last entry.
                QTimer::singleShot(0, [] {
                    // This runs inside the menu's own loop, which is why the timer is set before
                    // showSystemMenu is called. With no entry highlighted yet, Up wraps to the
                    // last one and Return picks it. If no menu came up, nothing is pressed and the
                    // check of the titles fails.
                    QWidget* menu = QApplication::activePopupWidget();
                    if (!menu)
                        return;
                    QTest::keyClick(menu, Qt::Key_Up);
                    QTest::keyClick(menu, Qt::Key_Return);
                });
                dlg.showSystemMenu(window->mapToGlobal(QPoint(5, 5)));
            } else {
                qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_ABOUT))->click();
            }
            statusAfter = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_STATUS))->text();
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(closer.titles, std::vector<std::string>{"About Kelvara"});
        // Sorted because the order in which findChildren meets the labels is not what is tested.
        // The expected texts below are therefore in alphabetical order, and a new one has to be
        // put in its sorted place.
        aboutTexts.sort();
        QCOMPARE(aboutTexts,
                 QStringList({"Backs up the programs of a GSP-2101 effects device over MIDI, and "
                              "sends them back.",
                              "Copyright (C) 2026 The Kelvara developers",
                              "Free software under the GNU General Public License, version 3 or "
                              "later; it comes with no warranty.",
                              "Kelvara Version 1.0"}));
        QVERIFY(okHasFocus);
        QVERIFY(iconShown);
        QVERIFY(mainBlocked);
        QCOMPARE(statusAfter, QString("Ready."));
    }

    // Close, then the ports, the send and the verify entries, then the About entry,
    // each group after a separator.
    void windowMenuHasThePortsSendAndAboutEntries() {
        CRetrievalDlg dlg;
        std::vector<CMenu::Item> items;
        runModal(dlg, [&] {
            items = dlg.GetSystemMenu(false)->items();
            dlg.EndDialog(IDCANCEL);
        });
        // Turns each item into a pair of id and text that can be compared. A separator becomes 0
        // and "-", whatever its own id and text hold.
        const auto shown = [](const std::vector<CMenu::Item>& menu) {
            std::vector<std::pair<unsigned, std::string>> entries;
            for (const auto& item : menu)
                entries.emplace_back(item.separator ? 0 : item.id,
                                     item.separator ? "-" : item.text);
            return entries;
        };
        const std::vector<std::pair<unsigned, std::string>> expected{
            {SC_CLOSE, "&Close\tAlt+F4"},
            {0, "-"},
            {IDM_MIDIPORTS, "MIDI &Ports..."},
            {IDM_SENDFILES, "&Send Program Files to Device..."},
            {IDM_VERIFY, "&Verify Each Program"},
            {0, "-"},
            {IDM_ABOUTBOX, "&About Kelvara..."}};
        QCOMPARE(shown(items), expected);
        for (const auto& item : items) QVERIFY(!item.grayed);

        // Without the string there is neither the About entry nor its
        // separator.
        auto& table = kelvara::res::stringTable();
        // The string table is shared by the whole process, so the text is saved here and put back
        // before the comparison further down. A failed QCOMPARE returns at once, and restoring
        // after it would leave later tests without the About entry.
        const std::string saved = table[IDS_ABOUTBOX];
        table[IDS_ABOUTBOX] = "";
        CRetrievalDlg bare;
        std::vector<CMenu::Item> bareItems;
        runModal(bare, [&] {
            bareItems = bare.GetSystemMenu(false)->items();
            bare.EndDialog(IDCANCEL);
        });
        table[IDS_ABOUTBOX] = saved;
        // The last two expected entries are the separator and About; dropping both gives the menu
        // expected without the string.
        QCOMPARE(shown(bareItems), decltype(expected)(expected.begin(), expected.end() - 2));
    }

    // The Menu button holds the window menu's entries and Help before About;
    // Shift+F10 and the Menu key open it from a field, and Ctrl+Q quits as
    // Exit does (after storing the fields).
    void theMenuButtonAndItsKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opensTheMenu");  // else it ends the dialog
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << false;
    }

    void theMenuButtonAndItsKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opensTheMenu);
        CRetrievalDlg dlg;
        QStringList shown;
        bool openAfterKey = false;
        const auto result = runModal(dlg, [&] {
            // Shortcuts go to the active window, as keys do.
            dlg.GetSafeHwnd()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dlg.GetSafeHwnd()));
            // The menu runs a loop of its own until it closes.
            QTimer::singleShot(0, [&] {
                QWidget* popup = QApplication::activePopupWidget();
                // For Ctrl+Q no menu opens, so there is nothing to read and the list stays empty.
                // For the other keys, closing the popup below is what lets the key press return.
                if (!popup)
                    return;
                for (QAction* action : popup->actions())
                    if (!action->isSeparator())
                        shown << action->text();
                popup->close();
            });
            // The key goes to a text field and not to the window, so the shortcuts have to work
            // while the user is typing.
            QWidget* start = dlg.GetDlgItem(IDC_START_PROGRAM);
            QTest::keyClick(start, static_cast<Qt::Key>(key),
                            static_cast<Qt::KeyboardModifiers>(modifiers));
            QTRY_VERIFY(!QApplication::activePopupWidget());
            openAfterKey = dlg.GetSafeHwnd()->isVisible();
            // Ends the dialog only if the key has not done so already, so the IDOK checked below
            // can come from nothing but Ctrl+Q.
            if (openAfterKey)
                dlg.EndDialog(IDCANCEL);
        });
        if (!opensTheMenu) {
            QVERIFY(!openAfterKey);
            QCOMPARE(result, std::intptr_t{IDOK});  // as Exit: the fields stored and judged
            return;
        }
        QVERIFY(openAfterKey);
        QCOMPARE(shown, QStringList({"&Close\tAlt+F4", "MIDI &Ports...",
                                     "&Send Program Files to Device...", "&Verify Each Program",
                                     "&Help\tF1", "&About Kelvara..."}));
    }

    // System commands are compared without their low four bits, so 0x0010 to 0x001F all count as
    // 0x0010: 0x001F with those bits cleared is 0x0010. Each of the 16 values opens a box that the
    // closer shuts, hence 16 titles. 0x0020 differs above those bits, so it opens nothing and
    // leaves the dialog running.
    void systemCommandsMaskTheLowFourBits() {
        CRetrievalDlg dlg;
        ModalCloser closer;
        bool openAfter0x20 = false;
        const auto result = runModal(dlg, [&] {
            for (unsigned value = 0x0010; value <= 0x001F; ++value) dlg.SendSysCommand(value);
            dlg.SendSysCommand(0x0020);
            openAfter0x20 = dlg.isModalLoopRunning();
            dlg.SendSysCommand(SC_CLOSE);
        });
        QCOMPARE(closer.titles.size(), std::size_t{16});
        QVERIFY(openAfter0x20);
        QCOMPARE(result, std::intptr_t{IDCANCEL});  // Close arrives as IDCANCEL
    }

    void stopSetsTheFlag() {
        CRetrievalDlg dlg;
        // The flag is global and outlives the dialog, so it is cleared before the test and again
        // at its end, where a 1 left behind would reach whatever runs next.
        g_stopRequested = 0;
        runModal(dlg, [&] {
            auto* stop = qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_STOP));
            stop->click();  // disabled while idle: nothing happens
            QCOMPARE(g_stopRequested, static_cast<unsigned char>(0));
            dlg.m_stopButton.EnableWindow(true);
            // Two clicks, to show that the flag is set and neither counted nor toggled: it has to
            // read 1 and not 2 or 0.
            stop->click();
            stop->click();
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(g_stopRequested, static_cast<unsigned char>(1));
        g_stopRequested = 0;
    }

    // A settings file that is a folder: the choice counts, and a box says
    // once that it cannot be kept; later choices say nothing more.
    void aSettingsFileThatCannotBeWrittenIsSaidOnce() {
        const QString file = m_settings->folder() + "/kelvara/kelvara.conf";
        // A folder in the file's place makes writing fail for any account, whereas a file without
        // write permission could still be written by the superuser.
        QVERIFY(QDir().mkpath(file));
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        bool verifying = false;
        runModal(dlg, [&] {
            // Three choices mean three occasions to complain, but only one box is expected. The
            // setting has to be on at the end although it could not be written to disk.
            dlg.SendSysCommand(IDM_VERIFY);
            dlg.SendSysCommand(IDM_VERIFY);
            dlg.SendSysCommand(IDM_VERIFY);
            verifying = dlg.m_inputs.verifyEachProgram;
            dlg.EndDialog(IDCANCEL);
        });
        QVERIFY(verifying);
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        QCOMPARE(boxes.boxes.front().text,
                 std::string("Kelvara cannot keep its settings for the next start."));
        QCOMPARE(boxes.boxes.front().detail,
                 "The settings file\n" + file.toStdString() +
                     "\nis a folder. What you choose counts until Kelvara closes.\n"
                     "This is said once.");
        QCOMPARE(boxes.boxes.front().caption, std::string("Kelvara"));
    }

    // Samples one point near the middle of each side for the colours, and points on both diagonals
    // for the dark lines between them. In a 32 by 32 image (10, 10) lies on one diagonal and (21,
    // 10) on the other, since 21 + 10 is 31.
    void windowIconIsTheFourTriangles() {
        CRetrievalDlg dlg;
        const QImage image = dlg.m_hIcon.pixmap(32, 32).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        QCOMPARE(image.pixelColor(16, 3), QColor(Qt::yellow));
        QCOMPARE(image.pixelColor(16, 28), QColor(Qt::red));
        QCOMPARE(image.pixelColor(3, 16), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(28, 16), QColor(Qt::blue));
        for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(10, 10), QPoint(21, 10)})
            QVERIFY(image.pixelColor(corner).lightness() < 64);  // the diagonals
    }

    // One image at every size: the icon theme's PNGs (the desktop's menu)
    // are the window's other sizes, so each must be the four triangles too.
    void theIconIsOneImageAtEverySize() {
        // The dialog is a temporary that is gone after this statement; the icon is a copy and
        // stays valid. No window is shown, so the icon must be there as soon as the dialog is
        // constructed.
        const QIcon icon = CRetrievalDlg().m_hIcon;
        const QList<QSize> sizes = icon.availableSizes();
        for (const int side : {16, 22, 24, 36, 48, 64, 72, 96, 128, 192, 256, 512}) {
            // QIcon can scale a larger image down to the size asked for, so the pixmap alone would
            // not show that this size is really supplied.
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
            const QImage image = icon.pixmap(side, side).toImage();
            QCOMPARE(image.size(), QSize(side, side));
            // The sample points scale with the image. For a side of 16 the middle is 8 and the
            // edge 2, so yellow is read at (8, 2) and red at (8, 13), and the diagonals at (4, 4)
            // and (11, 4).
            const int middle = side / 2, edge = side / 8;
            QCOMPARE(image.pixelColor(middle, edge), QColor(Qt::yellow));
            QCOMPARE(image.pixelColor(middle, side - 1 - edge), QColor(Qt::red));
            QCOMPARE(image.pixelColor(edge, middle), QColor(Qt::blue));
            QCOMPARE(image.pixelColor(side - 1 - edge, middle), QColor(Qt::blue));
            for (const QPoint onDiagonal :
                 {QPoint(side / 4, side / 4), QPoint(side - 1 - side / 4, side / 4)})
                QVERIFY2(image.pixelColor(onDiagonal).lightness() < 96,
                         qPrintable(QString::number(side)));
        }
    }

  private:
    // Held by pointer so that init and cleanup can make and destroy it around each test function
    // and each data row; it is null in between.
    std::unique_ptr<kelvara::testing::SettingsSandbox> m_settings;
};

// Supplies main with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// .cpp file, so the generated .moc has to be included after it.
QTEST_MAIN(RetrievalDialogTest)
#include "retrieval_dlg_test.moc"
