/*
 * Splits a file's messages into programs and refuses the lot when one of them is broken or aimed
 * at a wrong slot. splitBank() lets BankReader group each dump with its packet, then checks the
 * slots: against the device's last one when `asProgram` is given, otherwise by what each dump
 * names. On a problem `programs` is left empty and `problem` filled, so a caller tests `problem`
 * first. planFile() in send_plan.cpp uses holdsSeveralDumps() and holdsOtherMakers() to decide
 * whether to come here.
 */
#include "restore/program_bank.h"

#include <algorithm>
#include <map>
#include <utility>

#include "device/device_model.h"
#include "restore/send_texts.h"

namespace kelvara::restore {
namespace {

using Kind = device::MessageFault::Kind;

class BankReader {
  public:
    BankReader(const device::DeviceModel& device, std::vector<Bytes>& messages,
               const std::string& file)
        : device_(device), messages_(messages), file_(file) {
        // Messages stand back to back in the file: each begins where the
        // one before it ends.
        std::size_t offset = 0;
        // Must be done before read(), which moves messages out of messages_ and so loses their
        // sizes. Messages of 100, 50 and 80 bytes start at 0, 100 and 150.
        for (const Bytes& message : messages_) {
            starts_.push_back(offset);
            offset += message.size();
        }
    }

    // Fills `bank`; false with bank.problem set when a program is broken.
    bool read(SplitBank& bank) {
        for (std::size_t i = 0; i < messages_.size(); ++i) {
            const Bytes& message = messages_[i];
            const device::MessageFault fault = device_.dumpFault(message);
            // Such a message is skipped only where a dump may stand; right after a dump that needs
            // a packet it is judged by packetFault() instead.
            if (fault.kind == Kind::OtherMaker || fault.kind == Kind::NoF0) {
                ++bank.otherMakers;
                continue;
            }
            if (fault) {
                return refuse(bank, i, dumpProblem(i, fault));
            }
            BankProgram program;
            // Set before `i` moves past a packet, so it is the dump's place, counted from 1.
            program.message = i + 1;
            program.messages.push_back(std::move(messages_[i]));
            if (device_.needsPacket(program.messages.front())) {
                if (i + 1 == messages_.size()) {
                    return refuse(bank, i, texts::kBankPacketMissing);
                }
                const Bytes& packet = messages_[i + 1];
                const device::MessageFault packetFault = device_.packetFault(packet);
                if (packetFault.kind == Kind::IsADump) {
                    return refuse(bank, i, texts::kBankPacketIsADump);
                }
                if (packetFault) {
                    return refuse(bank, i,
                                  texts::bankPacketNotTheDevices(
                                      starts_[i + 1] + packetFault.offset,
                                      packet[packetFault.offset], device_.messageStartText()));
                }
                program.messages.push_back(std::move(messages_[i + 1]));
                // The packet is used up; without this step the loop would judge it as a dump.
                ++i;
            }
            bank.programs.push_back(std::move(program));
        }
        return true;
    }

  private:
    std::string dumpProblem(std::size_t i, device::MessageFault fault) const {
        const Bytes& message = messages_[i];
        if (fault.kind == Kind::TooShort) {
            return texts::bankDumpTooShort(message.size());
        }
        // Keeps the index inside the message: a fault at offset 10 of a 10-byte message is shown
        // at byte 9.
        const std::size_t at = fault.offset < message.size() ? fault.offset : message.size() - 1;
        return texts::bankNotADump(starts_[i] + at, message[at], device_.dumpMarkerText());
    }
    // Drops the programs already collected, so that a refused bank is not left half filled.
    bool refuse(SplitBank& bank, std::size_t i, const std::string& problem) const {
        bank.programs.clear();
        bank.problem = texts::inBank(file_, i + 1, problem);
        return false;
    }

    const device::DeviceModel& device_;
    std::vector<Bytes>& messages_;
    const std::string& file_;
    std::vector<std::size_t> starts_;
};

}  // namespace

bool holdsSeveralDumps(const device::DeviceModel& device, const std::vector<Bytes>& messages) {
    std::size_t dumps = 0;
    for (const Bytes& message : messages) {
        dumps += device.isDump(message) ? 1 : 0;
    }
    return dumps > 1;
}

bool holdsOtherMakers(const device::DeviceModel& device, const std::vector<Bytes>& messages) {
    return std::any_of(messages.begin(), messages.end(), [&](const Bytes& message) {
        return device.dumpFault(message).kind == Kind::OtherMaker;
    });
}

SplitBank splitBank(const device::DeviceModel& device, std::vector<Bytes> messages,
                    const std::string& file, std::uint32_t asProgram) {
    SplitBank bank;
    if (!BankReader(device, messages, file).read(bank)) {
        return bank;
    }
    if (bank.programs.empty()) {
        bank.problem = texts::noProgramInBank(bank.otherMakers);
        return bank;
    }
    const device::ProgramRange slots = device.programs();
    if (asProgram != 0) {
        // Three programs from slot 5 end at slot 7; an empty bank has returned above. The slots
        // the dumps name do not matter here, as planned() in send_plan.cpp renumbers them.
        const std::size_t last = asProgram + bank.programs.size() - 1;
        if (last > slots.last) {
            bank.problem = texts::bankPastLast(bank.programs.size(), asProgram, slots.last);
            bank.programs.clear();
        }
        return bank;
    }
    // A bank made or edited elsewhere never goes to a slot the device
    // ignores or takes for another, nor twice to one slot, where the later
    // program would silently replace the earlier.
    std::map<std::uint16_t, std::size_t> firstMessage;
    for (const BankProgram& program : bank.programs) {
        const Bytes& dump = program.messages.front();
        const std::uint16_t slot = device.storedProgram(dump);
        std::string problem;
        if (slot == 0) {
            problem = texts::noSuchSlot(slots, device.addressText(dump));
        } else if (const auto [at, fresh] = firstMessage.emplace(slot, program.message); !fresh) {
            // emplace() keeps the earlier entry: with slot 7 named by messages 1 and 3, `at` gives
            // message 1 here while inBank() gets message 3.
            problem = texts::programTwice(slot, at->second);
        }
        if (!problem.empty()) {
            bank.problem = texts::inBank(file, program.message, problem);
            // `program` dies with this, so its message number is used before and the loop is left
            // at once.
            bank.programs.clear();
            return bank;
        }
    }
    return bank;
}

}  // namespace kelvara::restore
