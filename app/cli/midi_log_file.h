// --log=FILE: the MIDI log (win_midi/midi_log.h) written to a file, each
// line flushed as it comes, so that the file holds every line made before
// the program ended, at a stop, a second signal's _exit or a crash alike.
// A line is short work for the run's thread; the file is opened, and
// refused when it cannot be written, before anything is opened or sent.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace kelvara::cli {

class MidiLogFile {
  public:
    MidiLogFile() = default;
    // The log goes off; a write that failed on the way is said on stderr.
    ~MidiLogFile();
    MidiLogFile(const MidiLogFile&) = delete;
    MidiLogFile& operator=(const MidiLogFile&) = delete;

    // Opens `path` (null: no log, true) for writing, replacing what it held,
    // and sends the MIDI log there. False when it cannot be written, said
    // on `err` with the reason.
    bool open(const std::string* path, std::FILE* err);

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    void write(const std::string& line);

    std::unique_ptr<std::FILE, Closer> file_;
    std::string path_;
    std::FILE* err_ = nullptr;
    int writeError_ = 0;  // the first failed write's errno
};

}  // namespace kelvara::cli
