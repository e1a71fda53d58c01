/*
 * Keeps a copy of the bytes of program files as they are saved and later writes them out as one
 * file. The callable from fileWrite() appends to files_ after a successful durable write;
 * programs() and write() read that list. The three share mutex_, so saving and reading may happen
 * on different threads. Call write() once the run has ended, because it holds the lock until the
 * bank file is done and covers only what has been kept by then.
 */
#include "app/cli/bank_recorder.h"

#include <algorithm>

#include "device/device_model.h"
#include "platform/file/cfile.h"
#include "platform/file/safe_replace.h"
#include "platform/file/system_error.h"
#include "retrieval/run_texts.h"

namespace kelvara::cli {

retrieval::ProgramWriter::FileWrite BankRecorder::fileWrite() {
    // The callable captures this recorder, so the recorder must outlive the run that holds it.
    return [this](CFile& file, const std::string& fileName, std::span<const std::uint8_t> dump,
                  std::span<const std::uint8_t> packet, CFileException* openError) {
        // A write that fails throws, and its program is not saved.
        if (!retrieval::ProgramWriter::writeDurably(file, fileName, dump, packet, openError)) {
            return false;
        }
        // The copy is built before the lock is taken, so the mutex is held only for the append.
        std::vector<std::uint8_t> bytes(dump.begin(), dump.end());
        bytes.insert(bytes.end(), packet.begin(), packet.end());
        const std::lock_guard lock(mutex_);
        files_.push_back(std::move(bytes));
        return true;
    };
}

std::size_t BankRecorder::programs() const {
    const std::lock_guard lock(mutex_);
    return files_.size();
}

bool BankRecorder::write(const std::string& path, std::string& error) const {
    const std::lock_guard lock(mutex_);
    std::vector<const std::vector<std::uint8_t>*> ordered;
    for (const auto& file : files_) {
        ordered.push_back(&file);
    }
    // Sorting pointers leaves files_ untouched, and the lock keeps them valid. Programs saved as
    // 7, 2, 7 come out as 2, 7, 7, with the two 7s in the order saved.
    std::stable_sort(ordered.begin(), ordered.end(), [this](const auto* a, const auto* b) {
        return device_.programNumber(*a) < device_.programNumber(*b);
    });
    try {
        CFile file;
        CFileException openError;
        const bool opened = platform::safeReplace(
            file, path,
            [&](CFile& content) {
                for (const auto* bytes : ordered) {
                    content.Write(bytes->data(), static_cast<unsigned>(bytes->size()));
                }
            },
            &openError);
        if (!opened) {
            // A positive system error number gives the system's own wording; otherwise the
            // exception's report text has to serve.
            const std::string reason = openError.m_lOsError > 0
                                           ? systemErrorText(openError.m_lOsError)
                                           : openError.reportText();
            error = std::string(retrieval::texts::kFileOpenFailed) + " " + openError.m_strFileName +
                    ": " + reason;
            return false;
        }
    } catch (const CFileException& failure) {
        error = failure.reportText();
        return false;
    }
    return true;
}

}  // namespace kelvara::cli
