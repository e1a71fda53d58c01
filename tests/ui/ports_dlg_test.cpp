// The ports dialog on real widgets, offscreen, against the real MIDI layer
// (no JACK server; the built-in simulated device on a virtual clock): it
// lists the drivers and the ports, changes and remembers the choice, the
// next Go uses it, the environment wins and the dialog says so, and a
// refused open says why under the run's box.
#include "ui/ports_dlg.h"
#include "exchange/stop_flag.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/midi/selection/midi_ports.h"
#include "platform/midi/winmm/midi_service.h"
#include "res/resource.h"
#include "res/run_dialog_texts.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/virtual_clock.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/ports_dlg_test_support.h"
#include "ui/retrieval_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <functional>

using kelvara::framework::CDialog;
using kelvara::framework::IDCANCEL;
using kelvara::framework::IDOK;
using kelvara::midi::PortSelection;
using kelvara::test::ScratchDirectory;
using kelvara::testing::chooseDriver;
using kelvara::testing::driverBox;
using kelvara::testing::list;
using kelvara::testing::MessageBoxRecorder;
using kelvara::testing::PortsDialogScript;
using kelvara::testing::rows;
using kelvara::testing::runModal;

namespace {

constexpr char kSimPort[] = "GSP-2101 (simulated)";

QString notice(CPortsDlg& dlg) {
    return qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_PORTS_NOTICE))->text();
}
void click(CDialog& dlg, int id) {
    kelvara::testing::button(dlg, id)->click();
}

// As a user does it: a click on a row.
void chooseRow(QListWidget* list, int row) {
    const QPoint centre = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
}

}  // namespace

class PortsDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() {
        for (const char* name : {"KELVARA_MIDI", "KELVARA_MIDI_IN", "KELVARA_MIDI_OUT"})
            qunsetenv(name);
        qputenv("KELVARA_SIM", "instant");
        m_settings = std::make_unique<kelvara::testing::SettingsSandbox>();
        m_clock = std::make_shared<kelvara::platform::VirtualClock>();
        kelvara::platform::installClock(m_clock);
        // The next open makes its service for the selection in effect.
        kelvara::midi::installService(nullptr);
        kelvara::midi::setPortSelection({});
        g_stopRequested = 0;
    }
    void cleanup() {
        kelvara::midi::installService(nullptr);  // before the clock it may run on
        kelvara::midi::setPortSelection({});
        kelvara::platform::installClock(nullptr);
        m_settings.reset();
    }

    // The drivers, a default row naming the port Kelvara would take, the
    // choice changed by the keyboard and the mouse, kept by OK (in the
    // settings file, and for the MIDI layer), shown again the next time,
    // and left alone by Cancel.
    void listsChangesAndRemembersTheChoice() {
        QStringList drivers, simInputs;
        QString noticeAtFirst;
        int driverAtFirst = -1;
        PortsDialogScript choose([&](CPortsDlg& dlg) {
            QComboBox* box = driverBox(dlg);
            for (int i = 0; i < box->count(); ++i) drivers << box->itemText(i);
            driverAtFirst = box->currentIndex();
            noticeAtFirst = notice(dlg);
            chooseDriver(dlg, 3);
            simInputs = rows(list(dlg, IDC_PORTS_INPUT));
            chooseRow(list(dlg, IDC_PORTS_INPUT), 1);
            chooseRow(list(dlg, IDC_PORTS_OUTPUT), 1);
            click(dlg, IDOK);
        });
        openPortsDialog();
        QCOMPARE(choose.shown, 1);
        QCOMPARE(drivers, QStringList({"Automatic (ALSA, else JACK)", "ALSA", "JACK",
                                       "Built-in simulated device"}));
        QCOMPARE(driverAtFirst, 0);
        QVERIFY2(noticeAtFirst.contains("JACK: "), qPrintable(noticeAtFirst));
        QCOMPARE(simInputs, QStringList({"Default: GSP-2101 (simulated)", "GSP-2101 (simulated)"}));

        const PortSelection chosen{"sim", kSimPort, kSimPort};
        QVERIFY(kelvara::midi::effectiveSelection() == chosen);
        QSettings file(m_settings->folder() + "/kelvara/kelvara.conf", QSettings::IniFormat);
        QCOMPARE(file.value("Ports/driver").toString(), QStringLiteral("sim"));
        QCOMPARE(file.value("Ports/input").toString(), QString(kSimPort));
        QCOMPARE(file.value("Ports/output").toString(), QString(kSimPort));

        int driverAgain = -1, inputAgain = -1, outputAgain = -1;
        PortsDialogScript cancel([&](CPortsDlg& dlg) {
            driverAgain = driverBox(dlg)->currentIndex();
            inputAgain = list(dlg, IDC_PORTS_INPUT)->currentRow();
            outputAgain = list(dlg, IDC_PORTS_OUTPUT)->currentRow();
            chooseDriver(dlg, 2);
            click(dlg, IDCANCEL);
        });
        openPortsDialog();
        QCOMPARE(cancel.shown, 1);
        QCOMPARE(driverAgain, 3);
        QCOMPARE(inputAgain, 1);
        QCOMPARE(outputAgain, 1);
        QVERIFY(kelvara::midi::effectiveSelection() == chosen);
        QCOMPARE(QSettings(m_settings->folder() + "/kelvara/kelvara.conf", QSettings::IniFormat)
                     .value("Ports/driver")
                     .toString(),
                 QStringLiteral("sim"));
    }

    // The choice counts from the next Go on, and the dialog then says which
    // ports that run used.
    void theNextGoUsesTheChoice() {
        PortsDialogScript choose([&](CPortsDlg& dlg) {
            chooseDriver(dlg, 3);
            click(dlg, IDOK);
        });
        openPortsDialog();

        ScratchDirectory folder;
        QCOMPARE(kelvara::testing::retrieveThroughTheDialog(folder.path().string(), 1, 2),
                 std::vector<std::string>{});
        QCOMPARE(folder.entries().size(), std::size_t{2});
        const auto input = kelvara::midi::openedInput();
        QVERIFY(input && input->driver == kelvara::midi::DriverKind::Sim);

        QString shown;
        PortsDialogScript look([&](CPortsDlg& ports) {
            shown = notice(ports);
            click(ports, IDCANCEL);
        });
        openPortsDialog();
        QCOMPARE(shown, QStringLiteral("Ports of the last run (simulated device): input "
                                       "GSP-2101 (simulated), output GSP-2101 (simulated)."));
    }

    // What the environment sets, the dialog shows, greyed, and says so; OK
    // keeps the dialog's own choice for when it is unset.
    void theEnvironmentWinsAndTheDialogSaysSo() {
        qputenv("KELVARA_MIDI", "sim");
        qputenv("KELVARA_MIDI_OUT", "gsp");
        bool driverEnabled = true, inputEnabled = false, outputEnabled = true;
        int driverShown = -1, outputRow = -1;
        QString said;
        PortsDialogScript look([&](CPortsDlg& dlg) {
            driverEnabled = driverBox(dlg)->isEnabled();
            driverShown = driverBox(dlg)->currentIndex();
            inputEnabled = list(dlg, IDC_PORTS_INPUT)->isEnabled();
            outputEnabled = list(dlg, IDC_PORTS_OUTPUT)->isEnabled();
            outputRow = list(dlg, IDC_PORTS_OUTPUT)->currentRow();
            said = notice(dlg);
            chooseRow(list(dlg, IDC_PORTS_INPUT), 1);
            click(dlg, IDOK);
        });
        openPortsDialog();
        QCOMPARE(look.shown, 1);
        QVERIFY(!driverEnabled && !outputEnabled && inputEnabled);
        QCOMPARE(driverShown, 3);
        QCOMPARE(outputRow, 1);  // the port "gsp" names
        // First, before the ports the last test's run used.
        QCOMPARE(said.section('\n', 0, 0),
                 QStringLiteral("Set in the environment, so not chosen here: the driver "
                                "(KELVARA_MIDI=sim), the output (KELVARA_MIDI_OUT=gsp). "
                                "Unset it for the choice made here to count."));
        QCOMPARE(QSettings(m_settings->folder() + "/kelvara/kelvara.conf", QSettings::IniFormat)
                     .value("Ports/driver")
                     .toString(),
                 QStringLiteral("auto"));
        QVERIFY(kelvara::midi::effectiveSelection() == (PortSelection{"sim", kSimPort, "gsp"}));
    }

    // The run's and the send's boxes keep their texts and say under them
    // what to check and where to choose other ports; the MIDI layer's reason
    // (no JACK server here) is behind the details.
    void aRefusedOpenSaysWhy() {
        ScratchDirectory folder;
        qputenv("KELVARA_MIDI", "sim");
        retrieveProgramOneInto(folder);
        const std::string program = folder.file(*folder.entries().begin());
        qputenv("KELVARA_MIDI", "jack");
        kelvara::midi::installService(nullptr);

        MessageBoxRecorder boxes;
        auto chooser = kelvara::testing::ChooserAnswer::files({program});
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_DEST_DIR))
                ->setText(QString::fromStdString(folder.path().string() + "/"));
            click(dlg, IDC_GO);
            dlg.SendSysCommand(IDM_SENDFILES);
            dlg.EndDialog(IDOK);
        });
        QCOMPARE(chooser.shown, 1);
        // The run checks its output first, as the send opens only that.
        QCOMPARE(boxes.boxes.size(), std::size_t{3});  // the send asks before it opens
        const std::string refused = "Unable to initialize MIDI output driver.  Can't proceed";
        const std::string reason = kelvara::midi::lastOpenFailure(false);
        QVERIFY2(reason.find("is a JACK server running?") != std::string::npos, reason.c_str());
        for (const auto& box : {boxes.boxes[0], boxes.boxes[2]}) {
            QCOMPARE(box.text, refused);
            QCOMPARE(box.detail, kelvara::res::portOpenAdvice(false, {}));
            QCOMPARE(box.technical, reason);
        }
    }

    // The box of a port that cannot be opened offers the ports dialog: it
    // opens once the run has ended.
    void aRefusedOpenOffersThePortsDialog() {
        qputenv("KELVARA_MIDI", "jack");
        kelvara::midi::installService(nullptr);
        MessageBoxRecorder boxes;
        boxes.answer = kelvara::framework::IDEXTRA;
        CRetrievalDlg dlg;
        kelvara::testing::ModalCloser closer(Qt::Key_Escape);
        bool runOver = false;
        closer.inspect = [&](QWidget&) {
            runOver = kelvara::testing::button(dlg, IDC_GO)->isEnabled();
        };
        runModal(dlg, [&] {
            click(dlg, IDC_GO);
            dlg.EndDialog(IDOK);
        });
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        QCOMPARE(boxes.boxes.front().extraLabel, std::string("MIDI &Ports..."));
        QCOMPARE(closer.titles, std::vector<std::string>{"MIDI Ports"});
        QVERIFY(runOver);
    }

    // A choice kept by an earlier start counts from this start's first open.
    void theChoiceKeptBeforeCountsFromTheStart() {
        {
            QSettings file(m_settings->folder() + "/kelvara/kelvara.conf", QSettings::IniFormat);
            file.setValue("Ports/driver", "sim");
            file.setValue("Ports/input", "gsp");
            file.setValue("Ports/output", "");
        }
        QVERIFY(kelvara::midi::effectiveSelection() == (PortSelection{"auto", "", ""}));
        PortSelection duringTheDialog;
        QTimer::singleShot(0, [&] {
            duringTheDialog = kelvara::midi::effectiveSelection();
            if (CDialog* running = CDialog::activeModalDialog())
                running->EndDialog(IDCANCEL);
        });
        theApp.InitInstance();
        QVERIFY(duringTheDialog == (PortSelection{"sim", "gsp", ""}));
    }

  private:
    void retrieveProgramOneInto(const ScratchDirectory& folder) {
        QCOMPARE(kelvara::testing::retrieveThroughTheDialog(folder.path().string(), 1, 1),
                 std::vector<std::string>{});
        QCOMPARE(folder.entries().size(), std::size_t{1});
    }

    // From the main dialog's window menu, as a user opens it.
    void openPortsDialog() {
        CRetrievalDlg main;
        runModal(main, [&] {
            main.SendSysCommand(IDM_MIDIPORTS);
            main.EndDialog(IDCANCEL);
        });
    }

    std::unique_ptr<kelvara::testing::SettingsSandbox> m_settings;
    std::shared_ptr<kelvara::platform::VirtualClock> m_clock;
};

QTEST_MAIN(PortsDialogTest)
#include "ports_dlg_test.moc"
