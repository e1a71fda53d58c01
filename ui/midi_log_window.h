// The MIDI Log window: the MIDI log's lines (win_midi/midi_log.h) of the
// last run, shown while the run goes and saved to a file on request. The
// dialog program keeps the lines from its start, so the window shows a run
// that failed before it was opened. Not modal: it stays open beside the
// main dialog, and each of a run's pumps shows the lines that came before.
#pragma once

#include <QDialog>

#include <cstddef>
#include <string>

class QPlainTextEdit;

namespace kelvara::ui {

// Sends the MIDI log's lines to the store the window shows, for the rest of
// the process; call once the dialog program starts.
void keepMidiLog();

// A run begins: the store forgets the last one, and the times count from now.
void midiLogRunBegins();

class MidiLogWindow : public QDialog {
  public:
    explicit MidiLogWindow(QWidget* parent);
    ~MidiLogWindow() override;
    MidiLogWindow(const MidiLogWindow&) = delete;
    MidiLogWindow& operator=(const MidiLogWindow&) = delete;

    // Shows the window of `parent`, made on the first call, and raises it.
    static MidiLogWindow* showFor(QWidget* parent);

    // Writes the lines kept, one a line; an error text when it failed.
    std::string saveTo(const std::string& file) const;

    // The lines shown, as the text field holds them.
    QString shownText() const;

  private:
    void refresh();
    void save();

    QPlainTextEdit* m_text;
    std::size_t m_shown = 0;    // lines of the store on show
    unsigned m_generation = 0;  // the store's run they came from
};

}  // namespace kelvara::ui
