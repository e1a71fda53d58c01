/*
 * Decides what becomes of each System Exclusive message that is not a dump request. A dump with an
 * algorithm byte of 0x40 or more goes to memory at once; one below that is held in waiting_ until
 * the next message, which either discards it (another dump) or is stored with it as its packet. A
 * dump request also ends the wait, so the caller has to report it through requestCame. Storing and
 * ignoring add a line to the notes, starting a wait does not.
 */
#include "device/gsp2101/simulated/dump_reception.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/midi/winmm/midi_bytes.h"

namespace kelvara::sim {
namespace {

using midi::hexByte;

constexpr std::array<std::uint8_t, 7> kDumpHeader{0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, 0x42};
constexpr std::size_t kBankOffset = 7;
constexpr std::size_t kNumberOffset = 8;
constexpr std::size_t kAlgorithmOffset = 10;
// Up to the name field and one byte of it.
constexpr std::size_t kShortestDump = 13;
constexpr std::size_t kShownBytes = 8;

// Bytes 4 and 5 must match too, so a dump with another device or model number is ignored, or taken
// as the packet of a waiting dump.
bool isDump(const Bytes& message) {
    return message.size() >= kDumpHeader.size() &&
           std::equal(kDumpHeader.begin(), kDumpHeader.end(), message.begin());
}

std::string programOf(int index) {
    return "program " + std::to_string(index + 1);
}

// What goes into the slot: the dump as received, or for a slot in
// `badStore` the dump with a byte changed.
Bytes stored(Bytes dump, int index, const ProgramSet& badStore, std::vector<std::string>& notes) {
    // The set holds program numbers from 1, the index counts from 0: index 4 is looked up as 5.
    if (!badStore.contains(index + 1)) {
        return dump;
    }
    notes.push_back("changing a byte of " + programOf(index) + " as it is stored (bad-store)");
    return withOneByteChanged(std::move(dump));
}

}  // namespace

std::string describeMessage(const Bytes& message) {
    std::string text;
    for (std::size_t i = 0; i < std::min(message.size(), kShownBytes); ++i) {
        text += (i == 0 ? "" : " ") + hexByte(message[i]);
    }
    if (message.size() > kShownBytes) {
        text += " ...";
    }
    return text + " (" + std::to_string(message.size()) + " bytes)";
}

void DumpReception::take(const Bytes& message, ProgramMemory& memory,
                         std::vector<std::string>& notes, const ProgramSet& badStore) {
    if (waiting_) {
        if (isDump(message)) {
            // No return here: the new dump goes on to takeDump, where it may start a wait of its
            // own.
            dropWaiting("another program dump came in place of its user-algorithm packet", notes);
        } else {
            // Whatever comes next is the packet: the device does not look into it.
            Waiting waiting = std::move(*waiting_);
            waiting_.reset();
            // The note comes first because it reads the dump's size before the dump is moved out.
            notes.push_back("stored " + programOf(waiting.index) + ": dump of " +
                            std::to_string(waiting.dump.size()) +
                            " bytes and user-algorithm packet of " +
                            std::to_string(message.size()) + " bytes");
            memory.store(waiting.index,
                         stored(std::move(waiting.dump), waiting.index, badStore, notes), message);
            return;
        }
    }
    if (!isDump(message)) {
        notes.push_back("ignored: " + describeMessage(message) +
                        ", neither a dump request nor a program dump");
        return;
    }
    takeDump(message, memory, notes, badStore);
}

void DumpReception::takeDump(const Bytes& dump, ProgramMemory& memory,
                             std::vector<std::string>& notes, const ProgramSet& badStore) {
    // Offsets 7, 8 and 10 are read below, so a shorter message has to leave here.
    if (dump.size() < kShortestDump) {
        notes.push_back("ignored: program dump " + describeMessage(dump) + ", too short");
        return;
    }
    const std::uint8_t bank = dump[kBankOffset];
    const std::uint8_t number = dump[kNumberOffset];
    if (bank > 0x01 || number > 0x7F) {
        notes.push_back("ignored: program dump for bank " + hexByte(bank) + " number " +
                        hexByte(number) + ", no such program");
        return;
    }
    // Bank 1 with number 0x47 gives 128 + 71 = 199, program 200.
    const int index = bank * 128 + number;
    if (dump[kAlgorithmOffset] < 0x40) {
        // Keeps its own copy, since the caller reuses its message buffer.
        waiting_ = Waiting{index, dump};
        return;
    }
    notes.push_back("stored " + programOf(index) + ": dump of " + std::to_string(dump.size()) +
                    " bytes");
    memory.store(index, stored(dump, index, badStore, notes), std::nullopt);
}

void DumpReception::requestCame(std::vector<std::string>& notes) {
    if (waiting_) {
        dropWaiting("a dump request came before its user-algorithm packet", notes);
    }
}

// Needs a waiting dump, whose index is read before the reset.
void DumpReception::dropWaiting(const std::string& why, std::vector<std::string>& notes) {
    notes.push_back("ignored: program dump for " + programOf(waiting_->index) + ": " + why);
    waiting_.reset();
}

}  // namespace kelvara::sim
