/*
 * Keeps the MIDI log's lines in one store for the whole process and shows them in a window that
 * copies over just the lines it lacks. The sink appends under the store's lock, and the first line
 * after a refresh queues one refresh() on the window's thread, which arms the notice again. A new
 * run empties the store and raises its generation, by which the window knows to start over. Saving
 * reads the store, not the text field.
 */
#include "ui/midi_log_window.h"

#include "platform/framework/core/afx_constants.h"
#include "platform/framework/message_box.h"
#include "res/midi_log_texts.h"
#include "win_midi/midi_log.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kelvara::ui {
namespace {

// The last run's lines; the log adds to it on the run's thread, the window
// reads it on its own.
struct KeptLines {
    // Guards all the members below. newLines is also called with it held, so that function must
    // not lock the store itself.
    std::mutex lock;
    std::vector<std::string> lines;
    unsigned generation = 0;  // one more for every run begun
    // The window's, while it is open: told of new lines once until it has
    // shown them, so that each of a run's pumps shows what came before it.
    std::function<void()> newLines;
    bool told = false;
};

KeptLines& kept() {
    static KeptLines lines;
    return lines;
}

}  // namespace

void keepMidiLog() {
    win_midi::setMidiLogSink([](const std::string& line) {
        KeptLines& store = kept();
        std::lock_guard guard(store.lock);
        store.lines.push_back(line);
        // exchange() sets `told` and yields its old value: of 100 lines logged between two
        // refreshes only the first queues a call, and that one refresh takes them all.
        if (store.newLines && !std::exchange(store.told, true)) {
            store.newLines();
        }
    });
}

void midiLogRunBegins() {
    {
        KeptLines& store = kept();
        std::lock_guard guard(store.lock);
        store.lines.clear();
        ++store.generation;
        // Told even though no line has come yet, so that an open window drops the previous run's
        // text.
        if (store.newLines && !std::exchange(store.told, true)) {
            store.newLines();
        }
    }
    win_midi::restartMidiLogClock();
}

MidiLogWindow::MidiLogWindow(QWidget* parent) : QDialog(parent), m_text(new QPlainTextEdit) {
    setWindowTitle(QString::fromUtf8(res::kMidiLogTitle));
    setModal(false);
    auto* explanation = new QLabel(QString::fromUtf8(res::kMidiLogExplanation));
    explanation->setWordWrap(true);
    m_text->setReadOnly(true);
    // One message a line, however long: the bytes line up in columns.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox;
    QPushButton* saveButton =
        buttons->addButton(QString::fromUtf8(res::kMidiLogSave), QDialogButtonBox::ActionRole);
    QPushButton* closeButton =
        buttons->addButton(QString::fromUtf8(res::kMidiLogClose), QDialogButtonBox::RejectRole);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    // The layout makes the dialog the parent of m_text, which was created without one, so the
    // dialog deletes it. The stretch of 1 gives the text the spare height.
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    resize(60 * em, 30 * fontMetrics().height());
    // Queued: the lines come on the run's thread, and the run shows them
    // at its next pump.
    QPointer<MidiLogWindow> self(this);
    {
        KeptLines& store = kept();
        std::lock_guard guard(store.lock);
        // Called on the logging thread with the store locked, so it may only post the refresh: a
        // direct refresh() would lock the same mutex again and touch widgets from the wrong
        // thread.
        store.newLines = [self] {
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self)
                        self->refresh();
                },
                Qt::QueuedConnection);
        };
        // An earlier window may have gone with its refresh still queued, leaving this true; the
        // new window would then not be told of anything.
        store.told = false;
    }
    // Brings in the lines kept before the window was made, which nobody was told about.
    refresh();
}

MidiLogWindow::~MidiLogWindow() {
    KeptLines& store = kept();
    std::lock_guard guard(store.lock);
    // Removed under the lock: a line being logged either finishes its call first or finds no
    // window to tell.
    store.newLines = nullptr;
}

MidiLogWindow* MidiLogWindow::showFor(QWidget* parent) {
    static QPointer<MidiLogWindow> window;
    // The QPointer turns null once its window is deleted. Closing the window only hides it, so the
    // next call finds it again with its text.
    if (!window || window->parentWidget() != parent) {
        window = new MidiLogWindow(parent);
    }
    window->refresh();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void MidiLogWindow::refresh() {
    std::vector<std::string> fresh;
    bool restarted = false;
    {
        KeptLines& store = kept();
        std::lock_guard guard(store.lock);
        // Armed again under the same lock as the copy: a line logged after it queues another
        // refresh, so none stays unshown.
        store.told = false;
        // The store was emptied since the last refresh, so the old count no longer fits. With 40
        // lines shown and 5 in the store, the copy below would start past the end.
        if (store.generation != m_generation) {
            m_generation = store.generation;
            m_shown = 0;
            restarted = true;
        }
        // With 12 lines kept and 9 shown, this copies the last 3.
        fresh.assign(store.lines.begin() + static_cast<std::ptrdiff_t>(m_shown), store.lines.end());
        m_shown = store.lines.size();
    }
    // The widget is changed after the lock is released, so the run can go on logging meanwhile.
    if (restarted) {
        m_text->clear();
    }
    for (const std::string& line : fresh) {
        m_text->appendPlainText(QString::fromStdString(line));
    }
}

QString MidiLogWindow::shownText() const {
    return m_text->toPlainText();
}

std::string MidiLogWindow::saveTo(const std::string& file) const {
    std::vector<std::string> lines;
    {
        KeptLines& store = kept();
        std::lock_guard guard(store.lock);
        // Copied so that a slow disk does not hold up the log while the file is written.
        lines = store.lines;
    }
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> out(std::fopen(file.c_str(), "w"));
    if (!out) {
        return res::midiLogNotSaved(file, std::strerror(errno));
    }
    for (const std::string& line : lines) {
        if (std::fputs(line.c_str(), out.get()) == EOF || std::fputc('\n', out.get()) == EOF) {
            return res::midiLogNotSaved(file, std::strerror(errno));
        }
    }
    // Closing writes out what is still buffered, so a full disk may show only here. release()
    // first takes the file from its owner, which would otherwise close it a second time.
    if (std::fclose(out.release()) == EOF) {
        return res::midiLogNotSaved(file, std::strerror(errno));
    }
    return {};
}

void MidiLogWindow::save() {
    const QString chosen =
        QFileDialog::getSaveFileName(this, QString::fromUtf8(res::kMidiLogSaveCaption),
                                     QString::fromUtf8(res::kMidiLogFileName));
    // A cancelled chooser gives an empty name.
    if (chosen.isEmpty()) {
        return;
    }
    if (const std::string problem = saveTo(chosen.toStdString()); !problem.empty()) {
        framework::AfxMessageBox(problem, framework::MB_ICONSTOP | framework::MB_OK);
    }
}

}  // namespace kelvara::ui
