// kelvara-retrieve --bank=FILE: every program saved in the run, back to
// back in one file, the same bytes as its program file. The program writer
// hands each file's bytes on as it puts the file in place, so the bank
// holds exactly the programs saved; the bank is written once the run ends,
// with the same safe replace as a program file.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "retrieval/program_writer.h"

namespace kelvara::device {
class DeviceModel;
}

namespace kelvara::cli {

class BankRecorder {
  public:
    explicit BankRecorder(const device::DeviceModel& device) : device_(device) {}

    // Writes a program file as the run writes it, and keeps its bytes once
    // it is in place. Called on the writer's thread.
    retrieval::ProgramWriter::FileWrite fileWrite();

    std::size_t programs() const;

    // The programs kept, in program order (the order saved among programs
    // of one number), to `path`. False when it cannot be written, with the
    // reason (naming the file) in `error`; an earlier file there is then
    // left as it was.
    bool write(const std::string& path, std::string& error) const;

  private:
    const device::DeviceModel& device_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> files_;  // each as its program file holds it
};

}  // namespace kelvara::cli
