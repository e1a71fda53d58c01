// The ports dialog's Find Device and the main dialog's word after no
// response, over a real JACK server with a loopback ("Midi Through"), a
// device that never answers ("interface-a", listed first, so the default
// choice takes it) and gsp2101-sim behind the second interface.
#include "exchange/stop_flag.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/midi/selection/midi_ports.h"
#include "res/resource.h"
#include "res/run_dialog_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/gsp2101_sim_process.h"
#include "tests/support/scratch_directory.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/ports_dlg_test_support.h"
#include "ui/ports_dlg.h"
#include "ui/retrieval_dlg.h"
#include "ui/settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

using kelvara::framework::IDCANCEL;
using kelvara::framework::IDOK;
using kelvara::test::ChildOutput;
using kelvara::test::ChildProcess;
using kelvara::testing::list;
using kelvara::testing::MessageBoxRecorder;
using kelvara::testing::PortsDialogScript;
using kelvara::testing::runModal;

using namespace std::chrono_literals;

// The three JACK clients live for the whole run, while each case starts with empty settings and no
// ports chosen, so neither case depends on what the other kept.
class PortsDialogJackTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        // Only the port variables are cleared; KELVARA_MIDI stays as it is found.
        for (const char* name : {"KELVARA_MIDI_IN", "KELVARA_MIDI_OUT"}) qunsetenv(name);
        m_loopback =
            std::make_unique<ChildProcess>(std::vector<std::string>{KELVARA_LOOPBACK_PROGRAM},
                                           ChildOutput::pipe(), ChildOutput::inherit());
        // The simulators start only after the loopback has reported over its pipe that it is
        // ready; ten seconds without that word fail the setup.
        QVERIFY(m_loopback->says("ready\n", 10s));
        m_silent =
            kelvara::test::startGsp2101Sim(KELVARA_SIM_PROGRAM, "instant,silent-from=1", {},
                                           ChildOutput::inherit(), {"--name", "interface-a"});
        QVERIFY(m_silent);
        m_device = kelvara::test::startGsp2101Sim(KELVARA_SIM_PROGRAM, "instant");
        QVERIFY(m_device);
    }
    void cleanupTestCase() {
        // Stops the clients in the reverse of their starting order. Qt calls this even when
        // initTestCase failed halfway, so a child that was never started is still null here.
        for (auto* child : {&m_device, &m_silent, &m_loopback})
            if (*child)
                (*child)->stop();
    }
    void init() {
        m_settings = std::make_unique<kelvara::testing::SettingsSandbox>();
        kelvara::midi::setPortSelection({});
        // The flag is global, so a stop left over from an earlier run would carry into the next
        // one.
        g_stopRequested = 0;
    }
    void cleanup() {
        kelvara::midi::setPortSelection({});
        m_settings.reset();
    }

    // Find Device chooses the second interface's pair, says so, and OK
    // keeps it.
    void findDeviceChoosesWhereTheDeviceAnswers() {
        QString input, output, notice;
        PortsDialogScript find([&](CPortsDlg& dlg) {
            // The rows and the notice are read straight after the click, so the case relies on the
            // search being over when click() returns.
            kelvara::testing::button(dlg, IDC_PORTS_FIND)->click();
            input = list(dlg, IDC_PORTS_INPUT)->currentItem()->text();
            output = list(dlg, IDC_PORTS_OUTPUT)->currentItem()->text();
            notice = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_PORTS_NOTICE))->text();
            kelvara::testing::button(dlg, IDOK)->click();
        });
        openPortsDialog();
        QCOMPARE(find.shown, 1);
        // The names are given from the device's side: Kelvara's input is the port called
        // gsp2101-out, and its output the one called gsp2101-in.
        QCOMPARE(input, QStringLiteral("gsp2101-sim:gsp2101-out"));
        QCOMPARE(output, QStringLiteral("gsp2101-sim:gsp2101-in"));
        QCOMPARE(notice,
                 QStringLiteral("A GSP-2101 answered (JACK): input gsp2101-sim:gsp2101-out, "
                                "output gsp2101-sim:gsp2101-in. OK keeps them."));
        // The case began with an empty selection, so the driver has to be kept along with the two
        // port names.
        const kelvara::midi::PortSelection kept{"jack", "gsp2101-sim:gsp2101-out",
                                                "gsp2101-sim:gsp2101-in"};
        // A fresh Settings object shows what was stored for the next start; the line after it
        // shows that the running MIDI layer has the choice too.
        QVERIFY(kelvara::ui::Settings().portSelection() == kept);
        QVERIFY(kelvara::midi::effectiveSelection() == kept);
    }

    // Go on the default ports (the silent interface): after "No response
    // from MIDI device" a box points to Find Device.
    void noResponseOnTheDefaultPortsPointsToFindDevice() {
        // Made before the dialog runs, so that it catches the box that Go brings up.
        MessageBoxRecorder boxes;
        kelvara::test::ScratchDirectory folder;
        CRetrievalDlg dlg;
        runModal(dlg, [&] {
            kelvara::testing::typeInto(dlg, IDC_DEST_DIR,
                                       QString::fromStdString(folder.path().string() + "/"));
            // No port was chosen, so Go takes the default, interface-a, and gets no answer. The
            // click returns when the run is over, and only then is the dialog ended.
            kelvara::testing::button(dlg, IDC_GO)->click();
            dlg.EndDialog(IDCANCEL);
        });
        QCOMPARE(dlg.m_status, std::string("No response from MIDI device"));
        // Comparing the whole list also proves that exactly one box came up.
        QCOMPARE(boxes.texts(), std::vector<std::string>{kelvara::res::kNoResponseOtherPorts});
    }

  private:
    // Returns once the script made by the caller has closed the ports dialog and the main dialog
    // has ended.
    void openPortsDialog() {
        CRetrievalDlg main;
        runModal(main, [&] {
            main.SendSysCommand(IDM_MIDIPORTS);
            main.EndDialog(IDCANCEL);
        });
    }

    std::unique_ptr<kelvara::testing::SettingsSandbox> m_settings;
    // If cleanupTestCase is not reached, these are still destroyed in reverse order: device,
    // silent interface, loopback.
    std::unique_ptr<ChildProcess> m_loopback, m_silent, m_device;
};

QTEST_MAIN(PortsDialogJackTest)
#include "ports_dlg_jack_test.moc"
