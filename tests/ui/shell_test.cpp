// The dialog as the retrieval run drives it (nested handlers during a run,
// reports of errors that end it), the application object, and F1.
#include "exchange/stop_flag.h"
#include "platform/file/file_exception.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/core/application_title.h"
#include "platform/framework/core/framework_strings.h"
#include "platform/framework/core/help_location.h"
#include "platform/framework/cwinapp.h"
#include "platform/midi/selection/midi_ports.h"
#include "res/resource.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/dialog_front_end.h"
#include "ui/go_command.h"
#include "ui/retrieval_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

#include <cerrno>
#include <filesystem>
#include <new>

using namespace kelvara::framework;
using kelvara::testing::button;
using kelvara::testing::MessageBoxRecorder;
using kelvara::testing::ModalCloser;
using kelvara::testing::runModal;
using kelvara::ui::DialogFrontEnd;

namespace {

// Installs a Go command for one test; it ends as a run that asked for no
// program, so that no summary is shown.
class GoCommandScope {
  public:
    explicit GoCommandScope(std::function<void(DialogFrontEnd&)> command)
        : m_previous(kelvara::ui::setGoCommand([command](DialogFrontEnd& frontEnd) {
              command(frontEnd);
              return kelvara::retrieval::RunOutcome{};
          })) {}
    ~GoCommandScope() { kelvara::ui::setGoCommand(std::move(m_previous)); }

  private:
    kelvara::ui::GoCommand m_previous;
};

class HelpLauncherScope {
  public:
    explicit HelpLauncherScope(bool launches)
        : m_previous(setHelpLauncher([this, launches](const QUrl& url) {
              urls.push_back(url);
              return launches;
          })) {}
    ~HelpLauncherScope() { setHelpLauncher(std::move(m_previous)); }
    std::vector<QUrl> urls;

  private:
    HelpLauncher m_previous;
};

void later(QWidget* context, std::function<void()> action) {
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

void clickGo(CRetrievalDlg& dlg) {
    button(dlg, IDC_GO)->click();
}

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init() { g_stopRequested = 0; }

    // Stop, About and Escape queued during a run are handled by the run's
    // pump, nested in Go; Escape stops the run and leaves the window up, and
    // the dialog ends only after Go has returned.
    void handlersRunNestedInTheRunsPump() {
        std::vector<std::string> events;
        ModalCloser closer;
        closer.inspect = [&](QWidget&) { events.push_back("about shown"); };
        CRetrievalDlg dlg;
        g_stopRequested = 0;
        GoCommandScope go([&](DialogFrontEnd& run) {
            QWidget* window = dlg.GetSafeHwnd();
            run.runActive(true);
            later(window, [&] { button(dlg, IDC_STOP)->click(); });
            run.pump();
            events.push_back(g_stopRequested ? "stopped" : "not stopped");

            later(window, [&] { button(dlg, IDC_ABOUT)->click(); });
            run.pump();
            events.push_back("pump after about");

            g_stopRequested = 0;
            later(window, [window] { QTest::keyClick(window, Qt::Key_Escape); });
            run.pump();
            events.push_back(window->isVisible() ? "visible" : "hidden");
            events.push_back(g_stopRequested ? "stopped" : "not stopped");
            run.setStatus("Processing aborted by user at program#1");
            run.show();
            run.runActive(false);
            events.push_back("run returns");
        });
        const auto result = runModal(dlg, [&] { clickGo(dlg); });
        events.push_back("DoModal returned");

        const std::vector<std::string> expected{
            "stopped", "about shown", "pump after about", "visible",
            "stopped", "run returns", "DoModal returned"};
        QCOMPARE(events, expected);
        QCOMPARE(result, std::intptr_t{IDCANCEL});
        QCOMPARE(dlg.m_status, std::string("Processing aborted by user at program#1"));
        g_stopRequested = 0;
    }

    // A wait that handles input as it goes, as the input flush does: Stop,
    // its access key, Escape, the close box and the window menu's Close
    // each end it at the first pump; the closing ones also end the dialog,
    // once the run has returned, the window up until then.
    void stopOrClosingEndsAPumpingWait_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::newRow("Stop") << "stop" << false;
        QTest::newRow("Alt+S") << "alt+s" << false;
        QTest::newRow("Escape") << "escape" << true;
        QTest::newRow("close box") << "close box" << true;
        QTest::newRow("window menu Close") << "menu" << true;
    }

    void stopOrClosingEndsAPumpingWait() {
        QFETCH(QString, how);
        QFETCH(bool, ends);
        CRetrievalDlg dlg;
        int pumps = 0;
        bool visibleAtTheEnd = false;
        GoCommandScope go([&](DialogFrontEnd& run) {
            QWidget* window = dlg.GetSafeHwnd();
            run.setStatus("Flushing input buffer...");
            run.show();
            g_stopRequested = 0;
            run.runActive(true);
            later(window, [&] { kelvara::testing::stopOrEndBy(dlg, how); });
            // Blocks keep arriving: the wait pumps after each one.
            while (g_stopRequested == 0 && pumps < 50) {
                run.pump();
                ++pumps;
            }
            visibleAtTheEnd = window->isVisible();
            run.runActive(false);
        });
        bool openAfterGo = false;
        const auto result = runModal(dlg, [&] {
            dlg.GetSafeHwnd()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dlg.GetSafeHwnd()));
            clickGo(dlg);
            openAfterGo = dlg.GetSafeHwnd()->isVisible();  // not ended
            if (openAfterGo)
                dlg.EndDialog(IDOK);
        });
        QCOMPARE(pumps, 1);
        QVERIFY(visibleAtTheEnd);
        QCOMPARE(openAfterGo, !ends);
        QCOMPARE(result, std::intptr_t{ends ? IDCANCEL : IDOK});
        g_stopRequested = 0;
    }

    // Enter presses the push button that has the focus, else Go: a range
    // typed into the fields and Enter start a run, never end the program.
    void enterPressesTheFocusedButtonElseGo() {
        CRetrievalDlg dlg;
        int goRuns = 0;
        bool openAfterEnter = false;
        GoCommandScope go([&](DialogFrontEnd&) { ++goRuns; });
        const auto result = runModal(dlg, [&] {
            QWidget* start = dlg.GetDlgItem(IDC_START_PROGRAM);
            QTest::keyClicks(start, "3");
            QTest::keyClick(start, Qt::Key_Return);
            openAfterEnter = dlg.isModalLoopRunning();
            button(dlg, IDOK)->setFocus();
            QTest::keyClick(button(dlg, IDOK), Qt::Key_Return);
        });
        QCOMPARE(goRuns, 1);
        QVERIFY(openAfterEnter);
        QCOMPARE(result, std::intptr_t{IDOK});
    }

    // During a run Enter does nothing: not in a field (where it would press
    // the default button), not on a focused button (Exit would end the run
    // and the program). The fields and "..." are greyed meanwhile, and the
    // focus comes back where it was.
    void duringARunEnterDoesNothingAndTheFieldsAreGreyed() {
        CRetrievalDlg dlg;
        int goRuns = 0;
        bool fieldsGreyed = true, endedDuringRun = false;
        GoCommandScope go([&](DialogFrontEnd& run) {
            ++goRuns;
            for (int id : {IDC_START_PROGRAM, IDC_END_PROGRAM, IDC_SAVE_AS_PROGRAM, IDC_DEST_DIR,
                           IDC_BROWSE_DEST})
                fieldsGreyed = fieldsGreyed && !dlg.GetDlgItem(id)->isEnabled();
            run.runActive(true);
            for (int id : {IDC_START_PROGRAM, IDOK, IDC_STOP}) {
                QWidget* target = dlg.GetDlgItem(id);
                later(target, [target] {
                    QTest::keyClick(target, Qt::Key_Return);
                    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
                });
                run.pump();
            }
            endedDuringRun = !dlg.GetSafeHwnd()->isVisible();
            run.runActive(false);
        });
        bool focusBack = false, fieldsBack = false;
        g_stopRequested = 0;
        const auto result = runModal(dlg, [&] {
            QWidget* start = dlg.GetDlgItem(IDC_START_PROGRAM);
            start->setFocus();
            QTest::keyClick(start, Qt::Key_Return);
            focusBack = dlg.GetSafeHwnd()->focusWidget() == start;
            fieldsBack = start->isEnabled() && dlg.GetDlgItem(IDC_BROWSE_DEST)->isEnabled();
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(goRuns, 1);
        QVERIFY(fieldsGreyed);
        QVERIFY(!endedDuringRun);
        QCOMPARE(g_stopRequested, static_cast<unsigned char>(0));
        QCOMPARE(result, std::intptr_t{IDCANCEL});
        QVERIFY(fieldsBack);
        QVERIFY(focusBack);
    }

    void exitDuringARunStoresTheFields() {
        CRetrievalDlg dlg;
        std::uint32_t endSeenByRun = 0;
        GoCommandScope go([&](DialogFrontEnd& run) {
            run.store();
            qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_END_PROGRAM))->setText("9");
            later(dlg.GetSafeHwnd(), [&] { button(dlg, IDOK)->click(); });
            run.pump();
            endSeenByRun = run.inputs().endProgram;
        });
        const auto result = runModal(dlg, [&] { clickGo(dlg); });
        QCOMPARE(endSeenByRun, 9u);
        QCOMPARE(result, std::intptr_t{IDOK});
    }

    // A box about one program holds the run until OK: its line says what OK
    // leads to as things stand when it comes up.
    void aBoxAboutOneProgramSaysWhatOKLeadsTo() {
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        GoCommandScope go([&](DialogFrontEnd& run) {
            run.store();
            run.runActive(true);
            run.programErrorBox("User alogrithm data not received.", 3);
            run.fileOpenFailed("Unable to open output file", 8, "/b/x(8).gsp-2101", "Why");
            later(dlg.GetSafeHwnd(), [&] { button(dlg, IDC_STOP)->click(); });
            run.pump();
            run.programErrorBox("User alogrithm data not received.", 4);
            later(dlg.GetSafeHwnd(), [&] { button(dlg, IDOK)->click(); });
            run.pump();
            run.programErrorBox("User alogrithm data not received.", 5);
            run.fileOpenFailedAgain("Unable to open output file", 6, "/b/y(6).gsp-2101",
                                    "No such file or directory");
            run.runActive(false);
        });
        const auto result = runModal(dlg, [&] {
            qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_END_PROGRAM))->setText("8");
            clickGo(dlg);
        });
        QCOMPARE(result, std::intptr_t{IDOK});
        std::vector<std::string> details;
        for (const auto& box : boxes.boxes) details.push_back(box.detail);
        QCOMPARE(details,
                 (std::vector<std::string>{
                     "Program #3 was not saved; press OK to go on.",
                     "Program #8 was not saved; press OK to end the run.\n"
                     "Its file could not be created:\n/b/x(8).gsp-2101\nWhy",
                     "Program #4 was not saved; press OK to stop the run.",
                     "Program #5 was not saved; press OK to stop the run and close Kelvara.",
                     "Program #6 was not saved, and the run ends here: a second file\n"
                     "could not be created in its folder. Check the folder, then press Go\n"
                     "again for the programs not reached.\n"
                     "Its file:\n/b/y(6).gsp-2101\nNo such file or directory"}));
        QCOMPARE(dlg.m_status, std::string("The run ended: no files can be created in /b"));
    }

    void frontEndBoxes() {
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        GoCommandScope go([&](DialogFrontEnd& run) {
            run.errorBox("Unable to open output file");
            run.reportOutOfMemory();
            run.reportFileException(
                CFileException(CFileException::diskFull, ENOSPC, "/tmp/x(1).gsp-2101"));
            run.fileOpenFailed("Unable to open output file", 1, "/tmp/in the way(1).gsp-2101",
                               "Is a directory");
            run.requestCameBack();
            run.programErrorBox("User alogrithm data not received.", 7);
            run.portRefused(kelvara::exchange::PortDirection::Output,
                            "Unable to initialize MIDI output driver.  Can't proceed");
        });
        QWidget* window = nullptr;
        runModal(dlg, [&] {
            window = dlg.GetSafeHwnd();
            clickGo(dlg);
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(boxes.boxes.size(), std::size_t{7});
        QCOMPARE(boxes.boxes[0].caption, std::string("Error"));
        QVERIFY(boxes.boxes[0].icon == MessageIcon::Stop);
        QCOMPARE(boxes.boxes[1].text, std::string("Out of memory."));
        QVERIFY(boxes.boxes[1].icon == MessageIcon::Exclamation);
        QCOMPARE(boxes.boxes[1].caption, std::string("Kelvara"));
        const CFileException error(CFileException::diskFull, ENOSPC, "/tmp/x(1).gsp-2101");
        QCOMPARE(boxes.boxes[2].text, error.reportText());
        QVERIFY(boxes.boxes[2].icon == MessageIcon::Stop);
        QCOMPARE(boxes.boxes[2].caption, std::string("Kelvara"));
        // The run's text, and under it what the dialog was told.
        QCOMPARE(boxes.boxes[3].text, std::string("Unable to open output file"));
        QCOMPARE(boxes.boxes[3].detail,
                 std::string("Program #1 was not saved; press OK to end the run.\n"
                             "Its file could not be created:\n/tmp/in the way(1).gsp-2101\n"
                             "Is a directory"));
        QVERIFY(boxes.boxes[4].text.find("loop back") != std::string::npos);
        QVERIFY(boxes.boxes[4].detail.find("MIDI Ports...\n(the button below") !=
                std::string::npos);
        // A box about one program names it; its own text stays as it was.
        QCOMPARE(boxes.boxes[5].text, std::string("User alogrithm data not received."));
        QCOMPARE(boxes.boxes[5].detail,
                 std::string("Program #7 was not saved; press OK to end the run."));
        // No port: what to check in plain words, lines short enough to read,
        // and where the simulated device is chosen; what the MIDI layer
        // said is behind the details.
        const MessageBoxRequest& noPort = boxes.boxes[6];
        QCOMPARE(noPort.text,
                 std::string("Unable to initialize MIDI output driver.  Can't proceed"));
        QVERIFY(noPort.detail.find("Kelvara found no MIDI output") == 0);
        QVERIFY(noPort.detail.find("MIDI Ports...") != std::string::npos);
        QVERIFY(noPort.detail.find("simulated device") != std::string::npos);
        QVERIFY(noPort.detail.find("::") == std::string::npos);
        for (std::size_t at = 0, next = 0; at < noPort.detail.size(); at = next + 1) {
            next = std::min(noPort.detail.find('\n', at), noPort.detail.size());
            QVERIFY2(next - at <= 72, noPort.detail.substr(at, next - at).c_str());
        }
        QCOMPARE(noPort.technical, kelvara::midi::lastOpenFailure(false));
        for (const auto& box : {boxes.boxes[3], boxes.boxes[4], boxes.boxes[5], noPort}) {
            QCOMPARE(box.caption, std::string("Error"));
            QVERIFY(box.icon == MessageIcon::Stop);
        }
        for (const auto& box : boxes.boxes) QCOMPARE(box.owner, window);  // modal to the dialog
    }

    // An error that escapes Go is reported by the framework and the dialog
    // stays open and usable.
    void exceptionsLeavingGoAreReported() {
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        int calls = 0;
        GoCommandScope go([&](DialogFrontEnd&) {
            if (++calls == 1)
                throw CFileException(CFileException::accessDenied, EACCES, "/x");
            throw std::bad_alloc();
        });
        bool openAfter = false;
        runModal(dlg, [&] {
            clickGo(dlg);
            clickGo(dlg);
            openAfter = dlg.isModalLoopRunning() && dlg.GetSafeHwnd()->isVisible();
            dlg.EndDialog(IDCANCEL);
        });
        QVERIFY(openAfter);
        QCOMPARE(boxes.boxes.size(), std::size_t{2});
        QCOMPARE(boxes.boxes[0].text,
                 CFileException(CFileException::accessDenied, EACCES, "/x").reportText());
        QVERIFY(boxes.boxes[0].icon == MessageIcon::Stop);
        QCOMPARE(boxes.boxes[1].text, std::string("Out of memory."));
        QVERIFY(boxes.boxes[1].icon == MessageIcon::Exclamation);
    }

    void initInstanceRunsTheMainDialog() {
        bool mainDialogRan = false, wasMainWindow = false;
        QTimer::singleShot(0, [&] {
            CDialog* running = CDialog::activeModalDialog();
            mainDialogRan = dynamic_cast<CRetrievalDlg*>(running) != nullptr;
            wasMainWindow = running && theApp.m_pMainWnd == running;
            if (running)
                QTest::keyClick(running->GetSafeHwnd(), Qt::Key_Escape);
        });
        const bool result = theApp.InitInstance();
        QVERIFY(!result);
        QVERIFY(mainDialogRan);
        QVERIFY(wasMainWindow);
        QVERIFY(theApp.m_pMainWnd == nullptr);
    }

    void f1OpensTheSectionForTheActiveDialog() {
        HelpLauncherScope launcher(true);
        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        ModalCloser closer;
        closer.inspect = [](QWidget& about) { QTest::keyClick(about.focusWidget(), Qt::Key_F1); };
        runModal(dlg, [&] {
            QTest::keyClick(dlg.GetSafeHwnd()->focusWidget(), Qt::Key_F1);
            button(dlg, IDC_ABOUT)->click();
            dlg.EndDialog(IDCANCEL);
        });
        QVERIFY(boxes.boxes.empty());
        QCOMPARE(launcher.urls.size(), std::size_t{2});
        // The page is named like the executable and lies beside it.
        const QString page = QString::fromStdString(applicationTitle()) + ".html";
        QCOMPARE(QFileInfo(launcher.urls[0].toLocalFile()).fileName(), page);
        QVERIFY(QFileInfo::exists(launcher.urls[0].toLocalFile()));
        QCOMPARE(launcher.urls[0].fragment(), QString("dialog-102"));
        QCOMPARE(launcher.urls[1].fragment(), QString("dialog-100"));

        // Every section F1 can ask for is on the page: each dialog's, each
        // prompt's.
        QFile file(launcher.urls[0].toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        for (const unsigned context :
             {kHelpDialogBase + IDD_RETRIEVAL_DIALOG, kHelpDialogBase + IDD_ABOUTBOX,
              kHelpDialogBase + IDD_PORTS_DIALOG, kHelpPromptBase + kPositiveIntegerPromptId,
              kHelpPromptBase + kIntegerRangePromptId}) {
            const QByteArray id = "id=\"" + QByteArray::fromStdString(helpAnchor(context)) + "\"";
            QVERIFY2(html.contains(id), id.constData());
        }
    }

    // With no browser the box says where the page is, so it can still be
    // read; with no page, where it should have been.
    void helpThatCannotBeLaunched() {
        HelpLauncherScope launcher(false);
        MessageBoxRecorder boxes;
        const std::string dir = QCoreApplication::applicationDirPath().toStdString();
        const std::string page = dir + "/" + applicationTitle() + ".html";
        const std::string hidden = page + ".away";
        bool openAfter = false;
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            dlg.SendCommand(ID_HELP);
            openAfter = dlg.isModalLoopRunning();
            std::filesystem::rename(page, hidden);
            dlg.SendCommand(ID_HELP);
            std::filesystem::rename(hidden, page);
            dlg.EndDialog(IDCANCEL);
        });
        QVERIFY(openAfter);
        QCOMPARE(launcher.urls.size(), std::size_t{1});  // nothing to launch without the page
        QCOMPARE(boxes.texts(),
                 std::vector<std::string>({"Failed to launch help.", "Failed to launch help."}));
        for (const auto& box : boxes.boxes) {
            QVERIFY(box.icon == MessageIcon::Exclamation);
            QCOMPARE(box.caption, std::string("Kelvara"));
        }
        QCOMPARE(boxes.boxes[0].detail, "Open the help page in a web browser:\n" + page);
        const std::string installed =
            std::filesystem::path(dir + "/../share/kelvara/" + applicationTitle() + ".html")
                .lexically_normal()
                .string();
        QCOMPARE(boxes.boxes[1].detail,
                 "The help page is missing; it was not found at:\n" + installed);
    }

    // The real boxes: a question answers the button pressed, Enter its
    // default (Cancel when asked for), Escape Cancel; a box with OK alone
    // answers OK however it is closed. The detail is the box's second text.
    void messageBoxesAnswerTheButtonPressed_data() {
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<bool>("focusOk");  // OK takes the focus before the key
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("buttons");
        const unsigned question = MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2;
        const QStringList okCancel{"OK", "Cancel"};
        QTest::newRow("question, Enter: Cancel")
            << question << false << int(Qt::Key_Return) << IDCANCEL << okCancel;
        QTest::newRow("question, Escape")
            << question << false << int(Qt::Key_Escape) << IDCANCEL << okCancel;
        QTest::newRow("question, OK")
            << question << true << int(Qt::Key_Return) << IDOK << okCancel;
        QTest::newRow("OK first, Enter")
            << unsigned(MB_OKCANCEL) << false << int(Qt::Key_Return) << IDOK << okCancel;
        QTest::newRow("OK alone, Escape")
            << unsigned(MB_ICONSTOP) << false << int(Qt::Key_Escape) << IDOK << QStringList{"OK"};
    }

    void messageBoxesAnswerTheButtonPressed() {
        QFETCH(unsigned, type);
        QFETCH(bool, focusOk);
        QFETCH(int, key);
        QFETCH(int, answer);
        QFETCH(QStringList, buttons);
        ModalCloser closer(static_cast<Qt::Key>(key));
        QStringList shown;
        QString detail;
        closer.inspect = [&](QWidget& box) {
            // A button takes the default only on a focus-in, which an
            // inactive window does not get: wait for the box to be active,
            // as it is when a user tabs to OK.
            if (focusOk) {
                box.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&box));
            }
            for (auto* button : box.findChildren<QPushButton*>()) {
                shown << button->text().remove('&');
                if (focusOk && button->text().remove('&') == "OK")
                    button->setFocus();
            }
            if (auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel"))
                detail = label->text();
        };
        CRetrievalDlg dlg;
        int pressed = 0;
        runModal(dlg, [&] {
            pressed = dlg.MessageBox("Replace?", "Kelvara", type, "It cannot be undone.");
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(pressed, answer);
        shown.sort();
        QStringList expected = buttons;
        expected.sort();
        QCOMPARE(shown, expected);
        QCOMPARE(detail, QStringLiteral("It cannot be undone."));
    }

    // A box's extra button beside OK answers its own; Enter and Escape
    // still answer OK.
    void theExtraButtonAnswersItsOwn_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter") << "enter" << IDOK;
        QTest::newRow("Escape") << "escape" << IDOK;
        QTest::newRow("MIDI Ports...") << "MIDI Ports..." << IDEXTRA;
    }

    void theExtraButtonAnswersItsOwn() {
        QFETCH(QString, press);
        QFETCH(int, answer);
        ModalCloser closer(press == "escape" ? Qt::Key_Escape : Qt::Key_Return);
        QStringList shown;
        closer.inspect = [&](QWidget& box) {
            for (auto* button : box.findChildren<QPushButton*>()) {
                shown << button->text().remove('&');
                if (button->text().remove('&') == press)
                    button->click();
            }
        };
        CRetrievalDlg dlg;
        int pressed = 0;
        runModal(dlg, [&] {
            MessageBoxRequest box = requestFromType(MB_ICONSTOP);
            box.text = "Unable to initialize MIDI output driver.  Can't proceed";
            box.extraLabel = "MIDI &Ports...";
            pressed = dlg.MessageBox(box);
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(pressed, answer);
        shown.sort();
        QCOMPARE(shown, QStringList({"MIDI Ports...", "OK"}));
    }

    // Last: once a quit request has been handled, Qt ends every event loop
    // started after it at once, as it should in a program that is quitting.
    void quitRequestWaitsForTheRun() {
        CRetrievalDlg dlg;
        bool visibleAfterPump = false, loopAfterPump = false;
        GoCommandScope go([&](DialogFrontEnd& run) {
            later(dlg.GetSafeHwnd(), [] { QCoreApplication::exit(0); });
            run.pump();
            visibleAfterPump = dlg.GetSafeHwnd()->isVisible();
            loopAfterPump = dlg.isModalLoopRunning();
        });
        const auto result = runModal(dlg, [&] { clickGo(dlg); });
        QVERIFY(visibleAfterPump);
        QVERIFY(loopAfterPump);
        QCOMPARE(result, std::intptr_t{-1});  // ended by the quit, after the run
    }

  private:
    kelvara::testing::SettingsSandbox m_settings;  // nothing of the user's is read or written
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
