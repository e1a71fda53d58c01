// The dialog running a real retrieval on the simulated device (virtual
// clock): Go writes the files, and Stop, About and Exit pressed during the
// run are handled between programs.
#include "device/gsp2101/gsp2101_model.h"
#include "exchange/stop_flag.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/cwinapp.h"
#include "res/resource.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/simulated_device.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/retrieval_dlg.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using kelvara::framework::IDCANCEL;
using kelvara::framework::IDOK;
using kelvara::test::ScratchDirectory;
using kelvara::test::SimulatedDevice;
using kelvara::testing::button;
using kelvara::testing::MessageBoxRecorder;
using kelvara::testing::ModalCloser;
using kelvara::testing::runModal;
using kelvara::testing::typeInto;

namespace {

// Runs `action` from the event queue at the first pump after the run's
// first request went out, with that program in hand. The run pumps before
// its flush and when the flush ends too, where a Stop asks for no program.
void onceAProgramIsInHand(QWidget* window, kelvara::midi::SimDriver& device,
                          std::function<void()> action) {
    QMetaObject::invokeMethod(
        window,
        [window, &device, action = std::move(action)] {
            if (device.traffic().received == 0)
                onceAProgramIsInHand(window, device, action);
            else
                action();
        },
        Qt::QueuedConnection);
}

// Removes the folder once a program file is in it: the run writes each file
// on a thread of its own, so the file comes without the event loop (the wait
// is bounded only to fail instead of hanging).
void removeOnceAFileIsIn(const std::filesystem::path& folder) {
    const auto holdsAFile = [&folder] {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() ==
                kelvara::device::gsp2101::model().fileNames().extension())
                return true;
        return false;
    };
    for (int i = 0; i < 10000 && !holdsAFile(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::filesystem::remove_all(folder);
}

// Clicks a button while program 1 is in hand, when it is queued before Go.
void clickLater(CRetrievalDlg& dlg, kelvara::midi::SimDriver& device, int id) {
    onceAProgramIsInHand(dlg.GetSafeHwnd(), device, [&dlg, id] { button(dlg, id)->click(); });
}

// The progress bar as "done/total".
QString progressOf(CRetrievalDlg& dlg) {
    auto* bar = qobject_cast<QProgressBar*>(dlg.GetDlgItem(IDC_PROGRESS));
    return QStringLiteral("%1/%2").arg(bar->value()).arg(bar->maximum());
}

// Presses an access key from the event queue, as the keyboard would; the
// window is made the active one first, as access keys go to that one.
void pressAltLater(CRetrievalDlg& dlg, kelvara::midi::SimDriver& device, Qt::Key key) {
    QWidget* window = dlg.GetSafeHwnd();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    onceAProgramIsInHand(window, device,
                         [window, key] { QTest::keyClick(window, key, Qt::AltModifier); });
}

// What the screen shows of the window (the offscreen platform keeps what was
// last painted) against what its widgets hold now.
bool screenShowsTheWidgets(QWidget& window) {
    const QImage onScreen = QGuiApplication::primaryScreen()
                                ->grabWindow(window.winId())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    const QImage current = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !onScreen.isNull() && onScreen == current;
}

std::size_t filesIn(const ScratchDirectory& folder) {
    return folder.entries().size();
}

}  // namespace

class DialogRunTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() {
        m_clock = std::make_shared<kelvara::platform::VirtualClock>();
        kelvara::platform::installClock(m_clock);
        m_device = std::make_unique<SimulatedDevice>(m_clock, "instant");
        m_folder = std::make_unique<ScratchDirectory>();
        m_settings = std::make_unique<kelvara::testing::SettingsSandbox>();
        g_stopRequested = 0;
    }
    void cleanup() {
        m_settings.reset();
        m_device.reset();
        kelvara::platform::installClock(nullptr);
        m_folder.reset();
    }

    void goWritesTheFilesAndRestoresTheButtons() {
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            prepare(dlg, "1", "3");
            button(dlg, IDC_GO)->click();
            QVERIFY(button(dlg, IDC_GO)->isEnabled());
            QVERIFY(!button(dlg, IDC_STOP)->isEnabled());
            QVERIFY(dlg.m_status.rfind("Program data saved to ", 0) == 0);
            QCOMPARE(statusText(dlg), dlg.m_status);
            QCOMPARE(progressOf(dlg), QStringLiteral("3/3"));
            // The next Go starts from an empty bar, even one that ends at once.
            typeInto(dlg, IDC_END_PROGRAM, "250");
            button(dlg, IDC_GO)->click();
            QCOMPARE(progressOf(dlg), QStringLiteral("0/1"));
            dlg.EndDialog(IDOK);
        });
        QCOMPARE(filesIn(*m_folder), std::size_t{3});
        QCOMPARE(boxes.texts(),
                 std::vector<std::string>{"Please enter an integer between 1 and 200."});
    }

    // The window menu's "&Verify Each Program": a check mark, kept for the
    // next start, greyed while a run goes, and a run made with it says so
    // in the status line.
    void verifyEachProgramIsCheckedRememberedAndSaidInTheStatusLine() {
        MessageBoxRecorder boxes;
        const auto verifyEntry = [](CRetrievalDlg& dlg) {
            for (const kelvara::framework::CMenu::Item& item : dlg.GetSystemMenu(false)->items())
                if (item.id == IDM_VERIFY)
                    return item;
            return kelvara::framework::CMenu::Item{};
        };
        CRetrievalDlg dlg;
        bool greyedInRun = false;
        runModal(dlg, [&] {
            QCOMPARE(verifyEntry(dlg).text, std::string("&Verify Each Program"));
            QVERIFY(!verifyEntry(dlg).checked);
            dlg.SendSysCommand(IDM_VERIFY);
            QVERIFY(verifyEntry(dlg).checked);
            prepare(dlg, "1", "1");
            m_clock->schedule(10, [&] { greyedInRun = verifyEntry(dlg).grayed; });
            button(dlg, IDC_GO)->click();
            QVERIFY(!verifyEntry(dlg).grayed);
            dlg.EndDialog(IDCANCEL);
        });
        QVERIFY(greyedInRun);
        QVERIFY(dlg.m_status.ends_with(" (verified: both answers agree)"));
        QCOMPARE(m_device->driver().traffic().received, std::uint64_t{2 * 10});  // asked twice

        CRetrievalDlg next;
        runModal(next, [&] {
            QVERIFY(verifyEntry(next).checked);
            next.SendSysCommand(IDM_VERIFY);
            next.EndDialog(IDCANCEL);
        });
        QVERIFY(!CRetrievalDlg().m_inputs.verifyEachProgram);
    }

    // A run's folder is the next start's; before the first run the field
    // starts at a folder in the user's documents. A store that is rejected
    // starts no run and keeps nothing.
    void theLastRunsFolderIsTheNextStartsOne() {
        MessageBoxRecorder boxes;
        const std::string folder = m_folder->path().string() + "/";
        const std::string documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString() +
            "/GSP-2101/";
        QCOMPARE(CRetrievalDlg().m_inputs.destDir, documents);

        CRetrievalDlg rejected;
        runModal(rejected, [&] {
            prepare(rejected, "1", "250");
            button(rejected, IDC_GO)->click();
            rejected.EndDialog(IDCANCEL);
        });
        QCOMPARE(boxes.texts(),
                 std::vector<std::string>{"Please enter an integer between 1 and 200."});
        QCOMPARE(CRetrievalDlg().m_inputs.destDir, documents);

        CRetrievalDlg first;
        runModal(first, [&] {
            prepare(first, "1", "1");
            button(first, IDC_GO)->click();
            first.EndDialog(IDCANCEL);
        });
        QCOMPARE(filesIn(*m_folder), std::size_t{1});

        CRetrievalDlg next;
        QString shown;
        runModal(next, [&] {
            shown = qobject_cast<QLineEdit*>(next.GetDlgItem(IDC_DEST_DIR))->text();
            next.EndDialog(IDCANCEL);
        });
        QCOMPARE(shown.toStdString(), folder);
        // In the desktop's usual place: <config>/kelvara/kelvara.conf.
        QFile file(m_settings->folder() + "/kelvara/kelvara.conf");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(QByteArray::fromStdString(folder)));
    }

    // The label asks for '/', but a folder typed with backslashes still
    // works: a backslash separates folders too.
    void backslashesStillSeparateFolders() {
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            prepare(dlg, "2", "3");
            typeInto(dlg, IDC_DEST_DIR, QString::fromStdString(m_folder->typed()));
            button(dlg, IDC_GO)->click();
            dlg.EndDialog(IDOK);
        });
        QCOMPARE(filesIn(*m_folder), std::size_t{2});
        QVERIFY(boxes.boxes.empty());
    }

    void stopEndsTheRunAfterTheProgramInHand() {
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            prepare(dlg, "1", "5");
            clickLater(dlg, m_device->driver(), IDC_STOP);
            button(dlg, IDC_GO)->click();
            QCOMPARE(progressOf(dlg), QStringLiteral("1/5"));
            dlg.EndDialog(IDOK);
        });
        QCOMPARE(dlg.m_status, std::string("Processing aborted by user at program#1"));
        QCOMPARE(filesIn(*m_folder), std::size_t{1});
        QCOMPARE(m_device->driver().traffic().received, std::uint64_t{10});
    }

    // While the About box is open the run waits at its pump: one program
    // done, no second request; it goes on once the box is closed.
    void aboutDuringARunHoldsIt() {
        ModalCloser closer;
        std::uint64_t requestsWhileOpen = 0;
        std::size_t filesWhileOpen = 0;
        QString progressWhileOpen;
        CRetrievalDlg dlg;
        closer.inspect = [&](QWidget&) {
            progressWhileOpen = progressOf(dlg);
            requestsWhileOpen = m_device->driver().traffic().received / 10;
            filesWhileOpen = filesIn(*m_folder);
        };
        runModal(dlg, [&] {
            prepare(dlg, "1", "3");
            clickLater(dlg, m_device->driver(), IDC_ABOUT);
            button(dlg, IDC_GO)->click();
            dlg.EndDialog(IDOK);
        });
        QCOMPARE(closer.titles, std::vector<std::string>{"About Kelvara"});
        QCOMPARE(requestsWhileOpen, std::uint64_t{1});
        QCOMPARE(filesWhileOpen, std::size_t{1});
        QCOMPARE(progressWhileOpen, QStringLiteral("1/3"));
        QCOMPARE(filesIn(*m_folder), std::size_t{3});
    }

    // An access key acts in the pump that takes it, not a moment later, when
    // the run may be past the point where it looks.
    void accessKeysActAtOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("status");  // empty: the run goes on
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("requestsWhileAboutOpen");
        const QString stopped = "Processing aborted by user at program#1";
        QTest::newRow("Alt+S, Stop") << int(Qt::Key_S) << stopped << 1 << 0;
        QTest::newRow("Alt+X, Exit") << int(Qt::Key_X) << stopped << 1 << 0;
        QTest::newRow("Alt+A, About") << int(Qt::Key_A) << QString() << 3 << 1;
    }

    void accessKeysActAtOnce() {
        QFETCH(int, key);
        QFETCH(QString, status);
        QFETCH(int, files);
        QFETCH(int, requestsWhileAboutOpen);
        ModalCloser closer;
        std::uint64_t requestsSeen = 0;
        closer.inspect = [&](QWidget&) {
            requestsSeen = m_device->driver().traffic().received / 10;
        };
        CRetrievalDlg dlg;
        QWidget* focusBefore = nullptr;
        QWidget* focusAfter = nullptr;
        runModal(dlg, [&] {
            prepare(dlg, "1", "3");
            pressAltLater(dlg, m_device->driver(), static_cast<Qt::Key>(key));
            focusBefore = dlg.GetSafeHwnd()->focusWidget();
            button(dlg, IDC_GO)->click();
            focusAfter = dlg.GetSafeHwnd()->focusWidget();
            if (dlg.isModalLoopRunning())
                dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(focusAfter, focusBefore);  // Tab goes on from where it was
        if (!status.isEmpty())
            QCOMPARE(QString::fromStdString(dlg.m_status), status);
        QCOMPARE(filesIn(*m_folder), static_cast<std::size_t>(files));
        QCOMPARE(requestsSeen, static_cast<std::uint64_t>(requestsWhileAboutOpen));
    }

    // Exit, Escape, the close box and the window menu's Close during a run
    // act as Stop: the window stays up while the program in hand is
    // finished, then the dialog ends.
    void closingDuringARunStopsItThenEnds_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Exit") << "exit" << IDOK;
        QTest::newRow("Escape") << "escape" << IDCANCEL;
        QTest::newRow("close box") << "close box" << IDCANCEL;
        QTest::newRow("window menu Close") << "menu" << IDCANCEL;
    }

    void closingDuringARunStopsItThenEnds() {
        QFETCH(QString, how);
        QFETCH(int, result);
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        bool hiddenWhileRunning = false;
        m_clock->setSettleHook([&] {
            m_device->service().waitIdle();
            QWidget* window = dlg.GetSafeHwnd();
            hiddenWhileRunning = hiddenWhileRunning || !window || !window->isVisible();
        });
        const auto ended = runModal(dlg, [&] {
            prepare(dlg, "1", "4");
            QWidget* window = dlg.GetSafeHwnd();
            onceAProgramIsInHand(window, m_device->driver(),
                                 [&] { kelvara::testing::stopOrEndBy(dlg, how); });
            button(dlg, IDC_GO)->click();
        });
        m_clock->setSettleHook([s = &m_device->service()] { s->waitIdle(); });
        QCOMPARE(ended, std::intptr_t{result});
        QVERIFY(!hiddenWhileRunning);
        QCOMPARE(dlg.m_status, std::string("Processing aborted by user at program#1"));
        QCOMPARE(filesIn(*m_folder), std::size_t{1});
        QCOMPARE(m_device->driver().traffic().received, std::uint64_t{10});
        QVERIFY(boxes.boxes.empty());
    }

    // While the run waits for the device, the screen shows every status text
    // it has set and the buttons as it has set them: checked at each moment
    // the virtual clock is about to move.
    void statusAndButtonsOnScreenWhileTheRunWaits() {
        m_device.reset();
        m_device = std::make_unique<SimulatedDevice>(m_clock, "instant,silent");
        CRetrievalDlg dlg;
        std::vector<std::string> statusesSeen;
        std::vector<std::string> stale;
        m_clock->setSettleHook([&] {
            m_device->service().waitIdle();
            QWidget* window = dlg.GetSafeHwnd();
            if (!window || QThread::currentThread() != window->thread() || !window->isVisible())
                return;
            if (statusesSeen.empty() || statusesSeen.back() != dlg.m_status)
                statusesSeen.push_back(dlg.m_status);
            if (!screenShowsTheWidgets(*window) && (stale.empty() || stale.back() != dlg.m_status))
                stale.push_back(dlg.m_status);
        });
        runModal(dlg, [&] {
            prepare(dlg, "1", "2");
            QCoreApplication::processEvents();  // the typed fields are on screen
            button(dlg, IDC_GO)->click();
            dlg.EndDialog(IDOK);
        });
        m_clock->setSettleHook([s = &m_device->service()] { s->waitIdle(); });
        const std::vector<std::string> expected{"Flushing input buffer...",
                                                "Retrieving data for program #1"};
        QCOMPARE(statusesSeen, expected);
        QCOMPARE(stale, std::vector<std::string>{});
        QCOMPARE(dlg.m_status, std::string("No response from MIDI device"));
    }

    // A folder that does not exist: the question, Yes the default; Yes
    // makes it (and the folders above it) and the run goes on into it, No
    // ends the run before anything is asked of the device.
    void aMissingFolderIsCreatedOnlyWhenTheUserSaysYes_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(kelvara::framework::IDYES);
        QTest::newRow("No") << int(kelvara::framework::IDNO);
    }

    void aMissingFolderIsCreatedOnlyWhenTheUserSaysYes() {
        QFETCH(int, answer);
        MessageBoxRecorder boxes;
        boxes.answer = answer;
        const std::filesystem::path missing = m_folder->path() / "new" / "backups";
        // A run into the scratch folder first: the last folder used.
        CRetrievalDlg earlier;
        runModal(earlier, [&] {
            prepare(earlier, "1", "1");
            button(earlier, IDC_GO)->click();
            earlier.EndDialog(IDOK);
        });
        const std::uint64_t askedBefore = m_device->driver().traffic().received;
        CRetrievalDlg dlg;
        QString summary;
        bool openFolder = false;
        runModal(dlg, [&] {
            prepare(dlg, "1", "2");
            typeInto(dlg, IDC_DEST_DIR, QString::fromStdString(missing.string()));
            button(dlg, IDC_GO)->click();
            summary = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_SUMMARY))->text();
            openFolder = button(dlg, IDC_OPEN_FOLDER)->isEnabled();
            dlg.EndDialog(IDOK);
        });
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        const auto& question = boxes.boxes.front();
        QCOMPARE(question.text, "The folder " + missing.string() + " does not exist. Create it?");
        QCOMPARE(question.caption, std::string("Kelvara"));
        QVERIFY(question.yesNo && !question.cancelIsDefault);
        if (answer == kelvara::framework::IDYES) {
            const auto files = std::distance(std::filesystem::directory_iterator(missing),
                                             std::filesystem::directory_iterator());
            QCOMPARE(files, 2);
            QCOMPARE(summary, QStringLiteral("Saved 2 of 2 programs"));
            QVERIFY(openFolder);
            QCOMPARE(CRetrievalDlg().m_inputs.destDir, missing.string());
        } else {
            QVERIFY(!std::filesystem::exists(m_folder->path() / "new"));
            QCOMPARE(m_device->driver().traffic().received, askedBefore);
            // A choice, not a failure; and the next start keeps the folder
            // of the last run that used one.
            QCOMPARE(summary, QStringLiteral(
                                  "Nothing was asked of the device: the folder was not created."));
            QVERIFY(!openFolder);  // nothing to show
            QCOMPARE(CRetrievalDlg().m_inputs.destDir, m_folder->path().string() + "/");
        }
    }

    // The destination removed during the run: the next program's box lets
    // the run go on, the one after it ends the run with one more box.
    void aDestinationRemovedDuringTheRunEndsItAtTheSecondFailure() {
        MessageBoxRecorder boxes;
        const std::filesystem::path folder = m_folder->path() / "backup";
        std::filesystem::create_directory(folder);
        CRetrievalDlg dlg;
        QString summary;
        runModal(dlg, [&] {
            prepare(dlg, "1", "5");
            typeInto(dlg, IDC_DEST_DIR, QString::fromStdString(folder.string() + "/"));
            // Once program 1's file is in place: it is written while program
            // 2 is asked for.
            onceAProgramIsInHand(dlg.GetSafeHwnd(), m_device->driver(),
                                 [&] { removeOnceAFileIsIn(folder); });
            button(dlg, IDC_GO)->click();
            summary = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_SUMMARY))->text();
            dlg.EndDialog(IDOK);
        });
        QCOMPARE(boxes.boxes.size(), std::size_t{2});
        QVERIFY(boxes.boxes[0].detail.rfind("Program #2 was not saved; press OK to go on.\n", 0) ==
                0);
        QVERIFY(boxes.boxes[1].detail.rfind("Program #3 was not saved, and the run ends here", 0) ==
                0);
        QCOMPARE(dlg.m_status, "The run ended: no files can be created in " + folder.string());
        QCOMPARE(summary,
                 QStringLiteral("Saved 1 of 5 programs; not saved: 2, 3; not reached: 4, 5"));
        // Program 3's file failed while program 4 was asked for.
        QCOMPARE(m_device->driver().traffic().received, std::uint64_t{40});
    }

    // After a run, under the status group, what it came to, as the command
    // line's summary says it; Open Folder beside it shows the run's folder.
    // The box about a program names it.
    void theRunsSummaryAndOpenFolder() {
        m_device.reset();
        m_device = std::make_unique<SimulatedDevice>(
            m_clock, "instant,no-packet=2,not-dump=3,silent-from=5");
        MessageBoxRecorder boxes;
        std::vector<QUrl> opened;
        const auto previous = kelvara::framework::setHelpLauncher([&](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        CRetrievalDlg dlg;
        QString summaryBefore, summaryAfter, summaryDuringNextRun;
        bool openFolderBefore = true, openFolderAfter = false;
        runModal(dlg, [&] {
            summaryBefore = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_SUMMARY))->text();
            openFolderBefore = button(dlg, IDC_OPEN_FOLDER)->isEnabled();
            prepare(dlg, "1", "8");
            button(dlg, IDC_GO)->click();
            summaryAfter = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_SUMMARY))->text();
            openFolderAfter = button(dlg, IDC_OPEN_FOLDER)->isEnabled();
            button(dlg, IDC_OPEN_FOLDER)->click();
            // A run that ends before its first program leaves no summary.
            typeInto(dlg, IDC_END_PROGRAM, "250");
            button(dlg, IDC_GO)->click();
            summaryDuringNextRun = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_SUMMARY))->text();
            dlg.EndDialog(IDOK);
        });
        kelvara::framework::setHelpLauncher(previous);
        QCOMPARE(summaryBefore, QString());
        QVERIFY(!openFolderBefore);
        QCOMPARE(summaryAfter,
                 QStringLiteral("Saved 2 of 8 programs; not saved: 2, 3, 5; not reached: 6-8"));
        QVERIFY(openFolderAfter);
        QCOMPARE(opened.size(), std::size_t{1});
        QCOMPARE(opened.front().toLocalFile().toStdString(), m_folder->path().string() + "/");
        QCOMPARE(summaryDuringNextRun, QString());
        QCOMPARE(boxes.boxes.front().text, std::string("User alogrithm data not received."));
        QCOMPARE(boxes.boxes.front().detail,
                 std::string("Program #2 was not saved; press OK to go on."));
    }

    // Retry Not Saved asks for exactly the programs the last run did not
    // save, with the fields as they are; Details... lists each with why, and
    // Copy puts that on the clipboard. Both are greyed when nothing is left.
    void retryNotSavedRunsExactlyThoseAndDetailsSayWhy() {
        m_device.reset();
        m_device = std::make_unique<SimulatedDevice>(m_clock, "instant,not-dump=2+4");
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        const auto summary = [&] {
            return qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_SUMMARY))->text();
        };
        const auto offered = [&] {
            return button(dlg, IDC_RETRY_NOT_SAVED)->isEnabled() &&
                   button(dlg, IDC_NOT_SAVED_DETAILS)->isEnabled();
        };
        QString afterGo, afterFirstRetry, afterSecondRetry;
        bool offeredBefore = true, offeredAfterGo = false, offeredAtTheEnd = true;
        std::uint64_t requestsOfFirstRetry = 0, requestsOfSecondRetry = 0, requestsOfNextGo = 0;
        std::string detailsText, clipboard;
        runModal(dlg, [&] {
            offeredBefore = offered();
            prepare(dlg, "1", "5");
            button(dlg, IDC_GO)->click();
            afterGo = summary();
            offeredAfterGo = offered();

            const auto requests = [&] { return m_device->driver().traffic().received / 10; };
            std::uint64_t before = requests();
            button(dlg, IDC_RETRY_NOT_SAVED)->click();
            requestsOfFirstRetry = requests() - before;
            afterFirstRetry = summary();

            boxes.answer = kelvara::framework::IDEXTRA;  // Copy
            button(dlg, IDC_NOT_SAVED_DETAILS)->click();
            detailsText = boxes.boxes.empty() ? std::string() : boxes.boxes.back().text;
            clipboard = QGuiApplication::clipboard()->text().toStdString();
            boxes.answer = IDOK;

            // The device answers right now: what is left is saved.
            m_device.reset();
            m_device = std::make_unique<SimulatedDevice>(m_clock, "instant");
            before = requests();
            button(dlg, IDC_RETRY_NOT_SAVED)->click();
            requestsOfSecondRetry = requests() - before;
            afterSecondRetry = summary();
            offeredAtTheEnd = offered();
            // Go takes the range again.
            before = requests();
            button(dlg, IDC_GO)->click();
            requestsOfNextGo = requests() - before;
            dlg.EndDialog(IDOK);
        });
        QVERIFY(!offeredBefore);
        QCOMPARE(afterGo, QStringLiteral("Saved 3 of 5 programs; not saved: 2, 4"));
        QVERIFY(offeredAfterGo);
        QCOMPARE(requestsOfFirstRetry, std::uint64_t{2});
        QCOMPARE(afterFirstRetry, QStringLiteral("Saved 0 of 2 programs; not saved: 2, 4"));
        const std::string expected =
            "Saved 0 of 2 programs; not saved: 2, 4\n"
            "Program #2: Invalid data received.\n"
            "Program #4: Invalid data received.";
        QCOMPARE(detailsText, expected);
        QCOMPARE(boxes.boxes.back().caption, std::string("Programs Not Saved"));
        QCOMPARE(clipboard, expected);
        QCOMPARE(requestsOfSecondRetry, std::uint64_t{2});
        QCOMPARE(afterSecondRetry, QStringLiteral("Saved 2 of 2 programs"));
        QVERIFY(!offeredAtTheEnd);
        QCOMPARE(requestsOfNextGo, std::uint64_t{5});
        QCOMPARE(filesIn(*m_folder), std::size_t{5});
    }

    // A box about the last program of a retry says OK ends the run, though
    // the fields' range goes on past it.
    void aBoxInARetrySaysWhatOKLeadsToAsTheListStands() {
        m_device.reset();
        m_device = std::make_unique<SimulatedDevice>(m_clock, "instant,no-packet=2");
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            prepare(dlg, "1", "3");
            button(dlg, IDC_GO)->click();
            button(dlg, IDC_RETRY_NOT_SAVED)->click();
            dlg.EndDialog(IDOK);
        });
        QCOMPARE(boxes.boxes.size(), std::size_t{2});
        QCOMPARE(boxes.boxes[0].detail,
                 std::string("Program #2 was not saved; press OK to go on."));
        QCOMPARE(boxes.boxes[1].detail,
                 std::string("Program #2 was not saved; press OK to end the run."));
    }

    // A send shows its progress in the status line alone: what is typed in
    // the fields stays, even after a Go that a field refused.
    void aSendLeavesTheFieldsAsTheyAre() {
        MessageBoxRecorder boxes;
        CRetrievalDlg first;
        runModal(first, [&] {
            prepare(first, "1", "1");
            button(first, IDC_GO)->click();
            first.EndDialog(IDOK);
        });
        const std::string file = m_folder->file(*m_folder->entries().begin());
        auto chooser = kelvara::testing::ChooserAnswer::files({file});
        CRetrievalDlg dlg;
        QStringList fields;
        runModal(dlg, [&] {
            prepare(dlg, "7", "250");
            button(dlg, IDC_GO)->click();  // refused: the end is out of range
            typeInto(dlg, IDC_SAVE_AS_PROGRAM, "12");
            boxes.answer = IDOK;
            dlg.SendSysCommand(IDM_SENDFILES);
            for (int id : {IDC_START_PROGRAM, IDC_END_PROGRAM, IDC_SAVE_AS_PROGRAM, IDC_DEST_DIR})
                fields << qobject_cast<QLineEdit*>(dlg.GetDlgItem(id))->text();
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(chooser.shown, 1);
        QVERIFY(dlg.m_status.rfind("Sent ", 0) == 0);
        QCOMPARE(fields, QStringList({"7", "250", "12",
                                      QString::fromStdString(m_folder->path().string() + "/")}));
    }

  private:
    void prepare(CRetrievalDlg& dlg, const QString& start, const QString& end) {
        typeInto(dlg, IDC_START_PROGRAM, start);
        typeInto(dlg, IDC_END_PROGRAM, end);
        typeInto(dlg, IDC_DEST_DIR, QString::fromStdString(m_folder->path().string() + "/"));
    }

    static std::string statusText(CRetrievalDlg& dlg) {
        return qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_STATUS))->text().toStdString();
    }

    std::shared_ptr<kelvara::platform::VirtualClock> m_clock;
    std::unique_ptr<SimulatedDevice> m_device;
    std::unique_ptr<ScratchDirectory> m_folder;
    std::unique_ptr<kelvara::testing::SettingsSandbox> m_settings;
};

QTEST_MAIN(DialogRunTest)
#include "dialog_run_test.moc"
