// The retrieval's dump functions (retrieval/dump_message.h, program_file.h)
// read and renumber a received block; a message read from a file is handed to
// them as a block over its bytes, so that a file sent back is read and
// renumbered by the same code that saved it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/midi/mmsystem.h"

namespace kelvara::restore {

// A block over `bytes`, all of them recorded. Valid while `bytes` is neither
// resized nor destroyed.
inline MIDIHDR blockOver(std::vector<std::uint8_t>& bytes) {
    MIDIHDR block{};
    block.lpData = reinterpret_cast<char*>(bytes.data());
    block.dwBufferLength = block.dwBytesRecorded = static_cast<DWORD>(bytes.size());
    return block;
}

// The same for the readers, which take the block as const and never write
// through lpData; the cast only fills the block's non-const field.
class ConstDumpView {
  public:
    explicit ConstDumpView(const std::vector<std::uint8_t>& bytes)
        : block_(blockOver(const_cast<std::vector<std::uint8_t>&>(bytes))) {}
    const MIDIHDR& block() const { return block_; }

  private:
    MIDIHDR block_;
};

}  // namespace kelvara::restore
