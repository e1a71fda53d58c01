#include "app/cli/midi_log_file.h"

#include <cerrno>
#include <cstring>

#include "app/cli/diagnostic.h"
#include "platform/file/shown_name.h"
#include "win_midi/midi_log.h"

namespace kelvara::cli {

bool MidiLogFile::open(const std::string* path, std::FILE* err) {
    if (path == nullptr) {
        return true;
    }
    err_ = err;
    path_ = *path;
    file_.reset(std::fopen(path->c_str(), "w"));
    if (!file_) {
        printDiagnostic(err,
                        "--log: cannot write " + shownName(*path) + ": " + std::strerror(errno));
        return false;
    }
    // Unbuffered: each line goes to the file in the one write that takes it.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    win_midi::setMidiLogSink([this](const std::string& line) { write(line); });
    return true;
}

void MidiLogFile::write(const std::string& line) {
    if (writeError_ != 0) {
        return;
    }
    // The line and its newline in one write: a program ended at any moment
    // leaves whole lines.
    std::string whole = line;
    whole += '\n';
    if (std::fwrite(whole.data(), 1, whole.size(), file_.get()) != whole.size() ||
        std::fflush(file_.get()) == EOF) {
        writeError_ = errno != 0 ? errno : EIO;
    }
}

MidiLogFile::~MidiLogFile() {
    if (!file_) {
        return;
    }
    win_midi::setMidiLogSink(nullptr);
    if (std::fclose(file_.release()) == EOF && writeError_ == 0) {
        writeError_ = errno != 0 ? errno : EIO;
    }
    if (writeError_ != 0) {
        printDiagnostic(err_, "--log: the log " + shownName(path_) +
                                  " is incomplete: " + std::strerror(writeError_));
    }
}

}  // namespace kelvara::cli
