// The ports dialog over ALSA, offscreen, in the ALSA cases' virtual machine
// (tests/app/alsa): "Midi Through" and four "Virtual Raw MIDI" clients, the
// simulated device behind VirMIDI 0-2. The dialog lists the ALSA ports with
// the loopback marked and the default named, keeps a choice of another port, and
// the next Go takes it; while it is open, its lists follow a port that a
// program makes and then removes. Skipped where ALSA has no ports.
#include "exchange/stop_flag.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/midi/selection/midi_ports.h"
#include "platform/midi/winmm/midi_service.h"
#include "res/ports_dialog_texts.h"
#include "res/resource.h"
#include "tests/support/scratch_directory.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/ports_dlg_test_support.h"
#include "ui/ports_dlg.h"
#include "ui/retrieval_dlg.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <alsa/asoundlib.h>

#include <functional>
#include <string>

using kelvara::framework::CDialog;
using kelvara::framework::IDCANCEL;
using kelvara::framework::IDOK;
using kelvara::test::ScratchDirectory;
using kelvara::testing::chooseDriver;
using kelvara::testing::list;
using kelvara::testing::PortsDialogScript;
using kelvara::testing::rows;
using kelvara::testing::runModal;

namespace {

// Each name ends in its ALSA client and port number and is matched whole, so these cases hold only
// while the machine gives the four raw MIDI clients 16 to 19 in order.
constexpr char kThrough[] = "Midi Through:Midi Through Port-0 14:0";
constexpr char kFirst[] = "Virtual Raw MIDI 0-0:VirMIDI 0-0 16:0";
constexpr char kDevice[] = "Virtual Raw MIDI 0-2:VirMIDI 0-2 18:0";
// Row 0 is the automatic choice, which puts "ALSA: " before each port; only with ALSA itself
// chosen do the rows equal the bare names above.
constexpr int kAlsa = 1;  // the driver box's row

// Finds the row by its whole text, so a default row that merely contains the name is not taken for
// it. A missing row fails the test but returns only from this helper; the calling script goes on
// and still closes its dialog.
void chooseRow(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    const QPoint centre = list->visualItemRect(found.first()).center();
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to
    // the list widget around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
}

// A program's port, readable and writable, while the object lives: a
// device plugged in, and out again.
class HotPlugPort {
  public:
    HotPlugPort() {
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
            // With a null handle the destructor closes nothing. The object then stands for no
            // port, and the case using it fails when its wait runs out.
            m_seq = nullptr;
            return;
        }
        snd_seq_set_client_name(m_seq, "Hot Plug");
        // The READ pair lets other clients subscribe to what the port sends, the WRITE pair lets
        // them send to it. Both are needed, as the case waits for the port in the input and the
        // output list.
        snd_seq_create_simple_port(m_seq, "Hot Plug Port",
                                   SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                       SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    // Closing the client takes its port away with it, so the end of the object's scope is the
    // unplugging.
    ~HotPlugPort() {
        if (m_seq != nullptr)
            snd_seq_close(m_seq);
    }
    // A copy would close the same sequencer handle a second time.
    HotPlugPort(const HotPlugPort&) = delete;
    HotPlugPort& operator=(const HotPlugPort&) = delete;

  private:
    snd_seq_t* m_seq = nullptr;
};

// Runs the main dialog and opens the ports dialog from its window menu. Callers make a
// PortsDialogScript beforehand, since it is the script that acts on the ports dialog and closes
// it.
void openPortsDialog() {
    CRetrievalDlg main;
    runModal(main, [&] {
        main.SendSysCommand(IDM_MIDIPORTS);
        main.EndDialog(IDCANCEL);
    });
}

}  // namespace

class PortsDialogAlsaTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The cases open and close several dialogs in turn; by default Qt would quit once the last
        // window closes.
        QApplication::setQuitOnLastWindowClosed(false);
        // A variable left in the shell would override the dialog and grey the control that it
        // sets.
        for (const char* name : {"KELVARA_MIDI", "KELVARA_MIDI_IN", "KELVARA_MIDI_OUT"})
            qunsetenv(name);
        // One sandbox serves both cases, so the choice kept by the first is still there in the
        // second, which therefore picks its driver and port itself.
        m_settings = std::make_unique<kelvara::testing::SettingsSandbox>();
        kelvara::midi::setPortSelection({});
        g_stopRequested = 0;
    }
    void cleanupTestCase() {
        kelvara::midi::installService(nullptr);
        kelvara::midi::setPortSelection({});
        m_settings.reset();
    }

    void listsTheAlsaPortsAndKeepsAChoice() {
        QStringList inputs, outputs;
        PortsDialogScript choose([&](CPortsDlg& dlg) {
            chooseDriver(dlg, kAlsa);
            inputs = rows(list(dlg, IDC_PORTS_INPUT));
            outputs = rows(list(dlg, IDC_PORTS_OUTPUT));
            // Without this test a machine with no such ports would fail in chooseRow before the
            // skip below is reached. QSKIP cannot stand here, as it would return from the script
            // alone and leave the dialog open.
            if (!inputs.filter("VirMIDI 0-2").isEmpty()) {
                chooseRow(list(dlg, IDC_PORTS_INPUT), kDevice);
                chooseRow(list(dlg, IDC_PORTS_OUTPUT), kDevice);
            }
            click(dlg, IDOK);
        });
        openPortsDialog();
        QCOMPARE(choose.shown, 1);
        if (inputs.filter("VirMIDI").isEmpty())
            QSKIP("no ALSA ports here: run in the ALSA cases' virtual machine");
        // Six rows for five ports: the default repeats the first port that is no loopback, so it
        // names 16:0 although 14:0 is listed before it. Every port here works both ways, hence one
        // expectation for both lists.
        const QStringList expected{QString::fromStdString(kelvara::res::defaultRow(kFirst)),
                                   QString(kThrough) + kelvara::res::kLoopbackMark,
                                   kFirst,
                                   "Virtual Raw MIDI 0-1:VirMIDI 0-1 17:0",
                                   kDevice,
                                   "Virtual Raw MIDI 0-3:VirMIDI 0-3 19:0"};
        QCOMPARE(inputs, expected);
        QCOMPARE(outputs, expected);

        // Shown again as chosen, and taken by the next Go.
        QString inputAgain, outputAgain;
        // A new dialog has to find its rows from the kept choice; Cancel then leaves that choice
        // as it was for the Go below.
        PortsDialogScript look([&](CPortsDlg& dlg) {
            inputAgain = list(dlg, IDC_PORTS_INPUT)->currentItem()->text();
            outputAgain = list(dlg, IDC_PORTS_OUTPUT)->currentItem()->text();
            click(dlg, IDCANCEL);
        });
        openPortsDialog();
        QCOMPARE(inputAgain, QString(kDevice));
        QCOMPARE(outputAgain, QString(kDevice));

        ScratchDirectory folder;
        // Programs 1 to 2 are asked for, so two files must be there afterwards.
        QCOMPARE(kelvara::testing::retrieveThroughTheDialog(folder.path().string(), 1, 2),
                 std::vector<std::string>{});
        QCOMPARE(folder.entries().size(), std::size_t{2});
        const auto input = kelvara::midi::openedInput();
        // The optional is tested before it is read, and a failure leaves the function, so the next
        // line never reads an empty one.
        QVERIFY(input && input->driver == kelvara::midi::DriverKind::Alsa);
        QCOMPARE(QString::fromStdString(input->name), QString(kDevice));
    }

    // Both lists show the port once it is made and lose it once it is
    // removed, with no Refresh clicked; the choice shown stays.
    void followsAPortThatComesAndGoes() {
        const auto listed = [](CPortsDlg& dlg, int id) {
            // Matches the port's name alone, because the client number at the end of the row is
            // not known beforehand.
            return !rows(list(dlg, id)).filter("Hot Plug Port").isEmpty();
        };
        bool appeared = false;
        bool vanished = false;
        QString chosenBefore, chosenAfter;
        PortsDialogScript script([&](CPortsDlg& dlg) {
            chooseDriver(dlg, kAlsa);
            chooseRow(list(dlg, IDC_PORTS_INPUT), kDevice);
            chosenBefore = list(dlg, IDC_PORTS_INPUT)->currentItem()->text();
            const bool before = listed(dlg, IDC_PORTS_INPUT);
            {
                HotPlugPort port;
                // A port listed already would prove nothing, so the wait is then skipped and the
                // case fails. qWaitFor keeps the event loop running, which lets the open dialog
                // update, and returns as soon as both lists match or after 10 seconds.
                appeared = !before && QTest::qWaitFor(
                                          [&] {
                                              return listed(dlg, IDC_PORTS_INPUT) &&
                                                     listed(dlg, IDC_PORTS_OUTPUT);
                                          },
                                          10000);
            }
            // The block above has ended, so the port is gone; both lists must drop it, not just
            // one.
            vanished = QTest::qWaitFor(
                [&] { return !listed(dlg, IDC_PORTS_INPUT) && !listed(dlg, IDC_PORTS_OUTPUT); },
                10000);
            chosenAfter = list(dlg, IDC_PORTS_INPUT)->currentItem()->text();
            click(dlg, IDCANCEL);
        });
        openPortsDialog();
        QCOMPARE(script.shown, 1);
        // Checked only after the dialog has closed: a failing check inside the script would return
        // before its Cancel.
        QVERIFY2(appeared, "the lists did not show the port made while the dialog was open");
        QVERIFY2(vanished, "the lists still show the port removed while the dialog was open");
        QCOMPARE(chosenBefore, QString(kDevice));
        QCOMPARE(chosenAfter, chosenBefore);
    }

  private:
    static void click(CDialog& dlg, int id) { kelvara::testing::button(dlg, id)->click(); }

    std::unique_ptr<kelvara::testing::SettingsSandbox> m_settings;
};

// Makes the QApplication that the widgets need and runs the slots in the order they are declared.
QTEST_MAIN(PortsDialogAlsaTest)
#include "ports_dlg_alsa_test.moc"
