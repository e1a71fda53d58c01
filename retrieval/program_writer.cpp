/*
 * Runs file writes as jobs on thread_ and lets the caller collect each outcome later. begin posts
 * the write and keeps a future for it; finish waits for that future and returns its result. There
 * is room for one pending write, so each begin needs its finish before the next. begin also notes
 * the folder, and syncFolders syncs those noted so far.
 */
#include "retrieval/program_writer.h"

#include <exception>
#include <memory>
#include <utility>

#include "platform/file/native_path.h"
#include "platform/file/safe_replace.h"
#include "retrieval/program_file.h"

namespace kelvara::retrieval {

bool ProgramWriter::writeDurably(CFile& file, const std::string& fileName,
                                 std::span<const std::uint8_t> dump,
                                 std::span<const std::uint8_t> packet, CFileException* openError) {
    return writeProgramFile(file, fileName, dump, packet, openError,
                            platform::FolderSync::ByCaller);
}

ProgramWriter::ProgramWriter(FileWrite write) : write_(std::move(write)) {
    // First of all its jobs: a handler elsewhere may wait for this thread's
    // steps (abandonReplacement), so it never runs one itself.
    thread_.post(platform::blockCatchableSignalsInThisThread);
}

ProgramWriter::~ProgramWriter() {
    if (pending_.valid()) {
        // The job uses this object's write_, so it has to end before the members go.
        pending_.wait();  // its outcome is nobody's now: the run ended otherwise
    }
    syncFolders();
}

void ProgramWriter::begin(std::string fileName, std::span<const std::uint8_t> dump,
                          std::span<const std::uint8_t> packet) {
    auto promise = std::make_shared<std::promise<Written>>();
    pending_ = promise->get_future();
    foldersToSync_.insert(directoryOf(fileName));
    // The job owns copies of the name and bytes, so the caller may reuse its buffers once begin
    // returns.
    thread_.post([this, promise, fileName = std::move(fileName),
                  dump = std::vector<std::uint8_t>(dump.begin(), dump.end()),
                  packet = std::vector<std::uint8_t>(packet.begin(), packet.end())] {
        try {
            Written written;
            CFile file;
            written.opened = write_(file, fileName, dump, packet, &written.openError);
            promise->set_value(std::move(written));
        } catch (...) {
            // An exception from the write crosses to the caller's thread here and is thrown again
            // by get in finish.
            promise->set_exception(std::current_exception());
        }
    });
}

bool ProgramWriter::finish(CFileException* openError) {
    // The exchange leaves pending_ invalid, so the destructor does not wait for an outcome already
    // taken.
    Written written = std::exchange(pending_, {}).get();
    if (!written.opened && openError != nullptr) {
        *openError = written.openError;
    }
    return written.opened;
}

void ProgramWriter::syncFolders() {
    for (const std::string& folder : foldersToSync_) {
        platform::syncFolder(folder);
    }
    foldersToSync_.clear();
}

}  // namespace kelvara::retrieval
