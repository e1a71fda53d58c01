// The window menu's "Send Program Files to Device..." on the simulated
// device (virtual clock): the files chosen go into their slots and come back
// byte for byte; broken files are named in one box and the others still go;
// nothing goes without the question answered OK; Stop and closing end the
// send after the file in hand.
#include "device/gsp2101/simulated/program_bank.h"
#include "exchange/stop_flag.h"
#include "platform/framework/core/afx_constants.h"
#include "res/resource.h"
#include "restore/send_texts.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/simulated_device.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/retrieval_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include <filesystem>
#include <map>

using kelvara::framework::CMenu;
using kelvara::framework::IDCANCEL;
using kelvara::framework::IDOK;
using kelvara::framework::MessageIcon;
using kelvara::test::ScratchDirectory;
using kelvara::test::SimulatedDevice;
using kelvara::testing::button;
using kelvara::testing::MessageBoxRecorder;
using kelvara::testing::runModal;
using kelvara::testing::typeInto;

namespace {

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> contents(const ScratchDirectory& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : folder.entries())
        files[name] = ScratchDirectory::read(folder.file(name));
    return files;
}

}  // namespace

class DialogSendTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() {
        m_clock = std::make_shared<kelvara::platform::VirtualClock>();
        kelvara::platform::installClock(m_clock);
        m_device = std::make_unique<SimulatedDevice>(m_clock, "instant");
        m_settings = std::make_unique<kelvara::testing::SettingsSandbox>();
        g_stopRequested = 0;
    }
    void cleanup() {
        m_settings.reset();
        m_device.reset();
        kelvara::platform::installClock(nullptr);
    }

    // Programs 2 (a dump and its user-algorithm packet) and 3 saved as 150
    // and 151, sent back from the menu, land in slots 150 and 151: retrieved
    // from there they are the files sent, byte for byte, where the device
    // held other programs before.
    void sentFilesComeBackFromTheirSlots() {
        ScratchDirectory saved;
        retrieve(saved, 2, 2, 150);
        retrieve(saved, 3, 3, 151);
        const std::map<std::string, std::string> nameInSlot{{"150", kelvara::sim::programName(1)},
                                                            {"151", kelvara::sim::programName(2)}};
        const auto sent = contents(saved);
        QCOMPARE(sent.size(), std::size_t{2});

        ScratchDirectory before;
        retrieve(before, 150, 151, 0);
        QVERIFY(contents(before) != sent);

        MessageBoxRecorder boxes;
        std::vector<std::string> paths;
        for (const auto& [name, bytes] : sent) paths.push_back(saved.file(name));
        auto chooser = kelvara::testing::ChooserAnswer::files(paths);
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            typeInto(dlg, IDC_DEST_DIR, QString::fromStdString(saved.path().string() + "/"));
            dlg.SendSysCommand(IDM_SENDFILES);
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(chooser.shown, 1);
        QCOMPARE(chooser.openedAt, QString::fromStdString(saved.path().string()));
        QCOMPARE(chooser.title, QStringLiteral("Send Program Files to Device"));
        // Banks of several programs, as other tools write them, are offered too.
        QCOMPARE(chooser.filters.front(), QStringLiteral("Program files (*.gsp-2101 *.syx)"));

        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        const auto& question = boxes.boxes.front();
        QVERIFY(question.okCancel && question.cancelIsDefault);
        QCOMPARE(question.okLabel, std::string("&Send"));
        QCOMPARE(question.caption, std::string("Send Program Files to Device"));
        // "NAME(SLOT).gsp-2101": the question names each slot and the
        // program's own name (not the file's) in the order of sending, the
        // chooser's.
        // Worded for several files, then the programs they replace.
        std::string expected =
            "Send these 2 program files to the device?\nThis replaces 2 programs on the device: ";
        std::string lastSlot;
        for (const std::string& path : paths) {
            const std::string file = std::filesystem::path(path).filename().string();
            const auto open = file.rfind('(');
            lastSlot = file.substr(open + 1, file.rfind(')') - open - 1);
            expected +=
                (&path == &paths.front() ? "" : ", ") + lastSlot + " " + nameInSlot.at(lastSlot);
        }
        QCOMPARE(QString::fromStdString(question.text), QString::fromStdString(expected));
        QVERIFY(question.detail.find("up to the device") != std::string::npos);
        QVERIFY(question.detail.find("those programs") != std::string::npos);
        QCOMPARE(dlg.m_status, "Sent " + paths.back() + " to program #" + lastSlot);

        ScratchDirectory after;
        retrieve(after, 150, 151, 0);
        QCOMPARE(contents(after), sent);
    }

    // A .syx bank chosen in the dialog: one file, each of its programs to
    // its own slot, the question worded for one file and its programs.
    void aBankSendsEachProgramToItsSlot() {
        ScratchDirectory folder;
        retrieve(folder, 1, 2, 0);
        std::string bytes;
        for (const auto& [name, content] : contents(folder)) bytes += content;
        const std::string bank = folder.file("bank.syx");
        ScratchDirectory::write(bank, bytes);

        MessageBoxRecorder boxes;
        auto chooser = kelvara::testing::ChooserAnswer::files({bank});
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            dlg.SendSysCommand(IDM_SENDFILES);
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(boxes.boxes.front().text),
                 QStringLiteral("Send this program file to the device?\nThis replaces 2 programs "
                                "on the device: 1 Grand Hall, 2 Plate  Shimmer"));
        QVERIFY(boxes.boxes.front().detail.find("those programs") != std::string::npos);
        QCOMPARE(dlg.m_status,
                 "Sent " + kelvara::restore::texts::bankProgram(bank, 2, 2) + " to program #2");
    }

    // With the window menu's Verify Each Program on, the send reads each
    // slot back: a device that stores something else is said in a box that
    // names the file and the slot.
    void withVerifyEachProgramTheSendReadsEachSlotBack() {
        m_device.reset();
        m_device = std::make_unique<SimulatedDevice>(m_clock, "instant,bad-store=1");
        ScratchDirectory folder;
        retrieve(folder, 1, 1, 0);
        const std::string file = folder.file(*folder.entries().begin());

        MessageBoxRecorder boxes;
        auto chooser = kelvara::testing::ChooserAnswer::files({file});
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            dlg.SendSysCommand(IDM_VERIFY);
            dlg.SendSysCommand(IDM_SENDFILES);
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(boxes.boxes.size(), std::size_t{2});  // the question, then the read-back
        QVERIFY(boxes.boxes[1].text.starts_with("Program #1 on the device differs from " + file +
                                                " as sent, at byte "));
    }

    // Broken files are named together before anything goes out; the
    // question names only the others, and only they are sent.
    void brokenFilesAreNamedInOneBoxAndTheOthersSent() {
        ScratchDirectory folder;
        retrieve(folder, 1, 1, 0);
        const std::string good = folder.file(*folder.entries().begin());
        const std::string empty = folder.file("empty.gsp-2101");
        const std::string noEnd = folder.file("no-end.gsp-2101");
        ScratchDirectory::write(empty, "");
        ScratchDirectory::write(noEnd, std::string("\xF0\x00\x00\x10", 4));
        const std::uint64_t receivedBefore = m_device->driver().traffic().received;

        MessageBoxRecorder boxes;
        auto chooser = kelvara::testing::ChooserAnswer::files({empty, good, noEnd});
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            dlg.SendSysCommand(IDM_SENDFILES);
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(boxes.boxes.size(), std::size_t{2});
        const auto& refused = boxes.boxes[0];
        QCOMPARE(refused.caption, std::string("Error"));
        QVERIFY(refused.icon == MessageIcon::Stop && !refused.okCancel);
        QCOMPARE(refused.text, "Unable to send " + empty +
                                   ": the file is empty\n\nUnable to send " + noEnd +
                                   ": the file ends inside the message at byte 0, with no F7");
        QCOMPARE(refused.detail, std::string("2 of 3 files cannot be sent; the other one can."));
        QVERIFY(boxes.boxes[1].okCancel);
        // Worded for one file.
        QVERIFY(boxes.boxes[1].text.rfind("Send this program file to the device?\n"
                                          "This replaces 1 program on the device: 1 ",
                                          0) == 0);
        QVERIFY(boxes.boxes[1].detail.find("that program first") != std::string::npos);
        QCOMPARE(m_device->driver().traffic().received - receivedBefore,
                 std::uint64_t{ScratchDirectory::read(good).size()});
    }

    // Cancel at the question, and a cancelled chooser, send nothing and
    // leave the dialog as it was; files that are all broken get their box
    // and no question.
    void nothingGoesWithoutOk() {
        ScratchDirectory folder;
        retrieve(folder, 2, 2, 0);
        const std::string good = folder.file(*folder.entries().begin());
        const std::string broken = folder.file("broken.gsp-2101");
        ScratchDirectory::write(broken, "not a dump");
        const std::uint64_t receivedBefore = m_device->driver().traffic().received;

        struct Case {
            std::vector<std::string> files;
            int answer;
            std::size_t boxes;
        };
        for (const Case& c :
             {Case{{good}, IDCANCEL, 1}, Case{{}, IDOK, 0}, Case{{broken}, IDOK, 1}}) {
            MessageBoxRecorder boxes;
            boxes.answer = c.answer;
            auto chooser = kelvara::testing::ChooserAnswer::files(c.files);
            CRetrievalDlg dlg;
            runModal(dlg, [&] {
                dlg.SendSysCommand(IDM_SENDFILES);
                QVERIFY(button(dlg, IDC_GO)->isEnabled());
                QVERIFY(!button(dlg, IDC_STOP)->isEnabled());
                dlg.EndDialog(IDCANCEL);
            });
            QCOMPARE(chooser.shown, 1);
            QCOMPARE(boxes.boxes.size(), c.boxes);
            if (c.files == std::vector<std::string>{broken})
                QCOMPARE(boxes.boxes[0].detail, std::string());  // one file: its reason alone
            QCOMPARE(dlg.m_status, std::string("Ready."));
        }
        QCOMPARE(m_device->driver().traffic().received, receivedBefore);
    }

    // kelvara FILE... (a program file opened from the desktop): the files
    // are asked about once the dialog is up, without the chooser, and go
    // as the chooser's files go; a broken one is named in its box.
    void filesNamedAtStartAreAskedAboutOnceTheDialogIsUp() {
        ScratchDirectory folder;
        retrieve(folder, 2, 2, 0);
        const std::string good = folder.file(*folder.entries().begin());
        const std::string broken = folder.file("broken.gsp-2101");
        ScratchDirectory::write(broken, "not a dump");
        const std::uint64_t receivedBefore = m_device->driver().traffic().received;

        MessageBoxRecorder boxes;
        auto chooser = kelvara::testing::ChooserAnswer::files({});
        CRetrievalDlg dlg;
        dlg.SendFilesAtStart({broken, good});
        runModal(dlg, [&] {
            QTRY_COMPARE(dlg.m_status, "Sent " + good + " to program #2");
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(chooser.shown, 0);
        QCOMPARE(boxes.boxes.size(), std::size_t{2});  // the broken file, then the question
        QVERIFY(boxes.boxes[0].text.find(broken) != std::string::npos);
        QVERIFY(boxes.boxes[1].okCancel);
        QVERIFY(boxes.boxes[1].text.starts_with("Send "));
        QVERIFY(m_device->driver().traffic().received > receivedBefore);
    }

    // A send is summed up under the status group in place of the last
    // run's summary, with Open Folder on the files' folder; a send that does
    // not go ahead leaves no summary of an earlier run standing.
    void aSendIsSummedUpInPlaceOfTheLastRun() {
        ScratchDirectory folder;
        retrieve(folder, 1, 1, 0);
        const std::string good = folder.file(*folder.entries().begin());
        const std::string broken = folder.file("broken.gsp-2101");
        ScratchDirectory::write(broken, "not a dump");
        ScratchDirectory runFolder;

        MessageBoxRecorder boxes;
        CRetrievalDlg dlg;
        QString afterGo, afterSend, afterDeclined;
        bool openFolder = false;
        const auto summary = [&dlg] {
            return qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_SUMMARY))->text();
        };
        runModal(dlg, [&] {
            typeInto(dlg, IDC_START_PROGRAM, "2");
            typeInto(dlg, IDC_END_PROGRAM, "2");
            typeInto(dlg, IDC_DEST_DIR, QString::fromStdString(runFolder.path().string() + "/"));
            button(dlg, IDC_GO)->click();
            afterGo = summary();
            {
                auto chooser = kelvara::testing::ChooserAnswer::files({good, broken});
                dlg.SendSysCommand(IDM_SENDFILES);
            }
            afterSend = summary();
            openFolder = button(dlg, IDC_OPEN_FOLDER)->isEnabled();
            boxes.answer = IDCANCEL;
            {
                auto chooser = kelvara::testing::ChooserAnswer::files({good});
                dlg.SendSysCommand(IDM_SENDFILES);
            }
            afterDeclined = summary();
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(afterGo, QStringLiteral("Saved 1 of 1 program"));
        QCOMPARE(afterSend, QString::fromStdString("Sent 1 of 2 files; not sent: " + broken));
        QVERIFY(openFolder);
        QCOMPARE(afterDeclined, QString());
    }

    // Stop, and closing the dialog, during a send end it after the file in
    // hand (closing then ends the dialog). While the files go out Go is
    // greyed, Stop works and the menu cannot start another run.
    void stopEndsTheSendAfterTheFileInHand_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");  // 0: the dialog stays open
        QTest::newRow("Stop") << "stop" << 0;
        QTest::newRow("Alt+S") << "alt+s" << 0;
        QTest::newRow("Escape") << "escape" << IDCANCEL;
        QTest::newRow("close box") << "close box" << IDCANCEL;
    }

    void stopEndsTheSendAfterTheFileInHand() {
        QFETCH(QString, how);
        QFETCH(int, result);
        ScratchDirectory folder;
        retrieve(folder, 1, 3, 0);
        std::vector<std::string> files;
        for (const std::string& name : folder.entries()) files.push_back(folder.file(name));
        const std::uint64_t receivedBefore = m_device->driver().traffic().received;

        MessageBoxRecorder boxes;
        auto chooser = kelvara::testing::ChooserAnswer::files(files);
        CRetrievalDlg dlg;
        bool goGreyedStopEnabled = true;
        bool menuGreyed = true;
        bool sawSending = false;
        std::pair<bool, bool> goAndStopAfter;
        m_clock->setSettleHook([&] {
            m_device->service().waitIdle();
            QWidget* window = dlg.GetSafeHwnd();
            if (!window || QThread::currentThread() != window->thread() ||
                dlg.m_status.rfind("Sending ", 0) != 0)
                return;
            // The user acts while the first file goes out, in the window, which
            // the chooser has left; the send's pump after that file takes it.
            if (!sawSending) {
                window->activateWindow();
                QMetaObject::invokeMethod(
                    window,
                    [&, window] {
                        QVERIFY(QTest::qWaitForWindowActive(window));
                        kelvara::testing::stopOrEndBy(dlg, how);
                    },
                    Qt::QueuedConnection);
            }
            sawSending = true;
            goGreyedStopEnabled = goGreyedStopEnabled && !button(dlg, IDC_GO)->isEnabled() &&
                                  button(dlg, IDC_STOP)->isEnabled();
            for (const CMenu::Item& item : dlg.GetSystemMenu(false)->items())
                if (item.id == IDM_SENDFILES || item.id == IDM_MIDIPORTS || item.id == IDM_VERIFY)
                    menuGreyed = menuGreyed && item.grayed;
        });
        const auto ended = runModal(dlg, [&] {
            dlg.SendSysCommand(IDM_SENDFILES);
            if (dlg.GetSafeHwnd()->isVisible()) {
                goAndStopAfter = {button(dlg, IDC_GO)->isEnabled(),
                                  button(dlg, IDC_STOP)->isEnabled()};
                dlg.EndDialog(0);
            }
        });
        m_clock->setSettleHook([s = &m_device->service()] { s->waitIdle(); });
        QCOMPARE(ended, std::intptr_t{result});
        QVERIFY(sawSending);
        QVERIFY(goGreyedStopEnabled);
        QVERIFY(menuGreyed);
        QCOMPARE(dlg.m_status, "Sending stopped by user after " + files.front());
        QCOMPARE(m_device->driver().traffic().received - receivedBefore,
                 std::uint64_t{ScratchDirectory::read(files.front()).size()});
        QCOMPARE(boxes.boxes.size(), std::size_t{1});  // the question alone
        if (result == 0)
            QCOMPARE(goAndStopAfter, std::make_pair(true, false));
    }

  private:
    // A retrieval through the dialog's fields and Go, into `folder`.
    static void retrieve(const ScratchDirectory& folder, int start, int end, int saveAs) {
        QCOMPARE(
            kelvara::testing::retrieveThroughTheDialog(folder.path().string(), start, end, saveAs),
            std::vector<std::string>{});
    }

    std::shared_ptr<kelvara::platform::VirtualClock> m_clock;
    std::unique_ptr<SimulatedDevice> m_device;
    std::unique_ptr<kelvara::testing::SettingsSandbox> m_settings;
};

QTEST_MAIN(DialogSendTest)
#include "dialog_send_test.moc"
