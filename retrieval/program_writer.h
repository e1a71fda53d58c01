// A run's program files, written on a thread of their own: the durable write
// of one program (its temporary file, the flush to the disk, the rename)
// goes on while the run asks the device for the next one. One write at a
// time; the run learns how it ended before it says anything of the next
// program.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/worker_thread.h"
#include "platform/file/cfile.h"
#include "platform/file/held_signals.h"

namespace kelvara::retrieval {

class ProgramWriter {
  public:
    // Writes one program file as writeProgramFile does (program_file.h),
    // leaving the folder's sync to the writer. Tests put a failing one in
    // its place.
    using FileWrite = std::function<bool(
        CFile& file, const std::string& fileName, std::span<const std::uint8_t> dump,
        std::span<const std::uint8_t> packet, CFileException* openError)>;
    static bool writeDurably(CFile& file, const std::string& fileName,
                             std::span<const std::uint8_t> dump,
                             std::span<const std::uint8_t> packet, CFileException* openError);

    explicit ProgramWriter(FileWrite write = writeDurably);
    // Waits for the write in hand, then syncs the folders: when the writer
    // is gone every file it put in place is on the disk under its name.
    ~ProgramWriter();
    ProgramWriter(const ProgramWriter&) = delete;
    ProgramWriter& operator=(const ProgramWriter&) = delete;

    // Begins writing the dump's bytes and then the packet's (both copied) to
    // the file; the write begun before must have been finished.
    void begin(std::string fileName, std::span<const std::uint8_t> dump,
               std::span<const std::uint8_t> packet);
    bool busy() const { return pending_.valid(); }

    // Waits for the write begun last. True: the file is in place, whole.
    // False: it could not be opened, and `openError` says why; nothing was
    // created. A write, flush or close that failed throws its
    // CFileException here (the file then holds what it held before).
    bool finish(CFileException* openError);

    // Each folder a file was put in since the last call synced once, so
    // that the files' names survive a crash of the machine too.
    void syncFolders();

  private:
    struct Written {
        bool opened = false;
        CFileException openError;
    };

    FileWrite write_;
    std::set<std::string> foldersToSync_;
    std::future<Written> pending_;
    // The signals that would end the process are held while a file is put
    // in place; their handlers stand for the writer's life, not one file's.
    // Before the thread, which goes first.
    platform::StandingSignalHold signalHold_;
    platform::WorkerThread thread_;
};

}  // namespace kelvara::retrieval
