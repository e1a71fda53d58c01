#include "device/gsp2101/gsp2101_model.h"

#include <algorithm>

#include "platform/midi/winmm/midi_bytes.h"

namespace kelvara::device::gsp2101 {
namespace {

// "0x7F".
std::string hexByte(std::uint8_t byte) {
    return "0x" + midi::hexByte(byte);
}

std::uint8_t byteAt(DeviceModel::Message dump, std::size_t offset) {
    return offset < dump.size() ? dump[offset] : 0x00;
}

class Gsp2101 final : public DeviceModel {
  public:
    ProgramRange programs() const override { return kPrograms; }

    Bytes dumpRequest(std::uint16_t program) const override {
        const auto request = makeDumpRequest(program);
        return {request.begin(), request.end()};
    }
    MessageFault dumpFault(Message message) const override { return programDumpFault(message); }
    MessageFault packetFault(Message message) const override {
        return algorithmPacketFault(message);
    }
    bool needsPacket(Message dump) const override { return needsAlgorithmPacket(dump); }
    std::uint16_t programNumber(Message dump) const override { return dumpProgramNumber(dump); }

    // Bank byte 0 or 1, and one of the 200: a file made or edited elsewhere
    // never goes to a slot the device ignores or takes for another.
    std::uint16_t storedProgram(Message dump) const override {
        const std::uint16_t program = dumpProgramNumber(dump);
        return byteAt(dump, kBankByteOffset) <= 1 && kPrograms.contains(program) ? program : 0;
    }
    std::string addressText(Message dump) const override {
        return "bank byte 7 is " + hexByte(byteAt(dump, kBankByteOffset)) + ", number byte 8 is " +
               hexByte(byteAt(dump, kNumberByteOffset));
    }
    void renumber(std::span<std::uint8_t> dump, std::uint32_t program) const override {
        renumberDump(dump, program);
    }
    std::string programName(Message dump) const override { return dumpProgramName(dump); }

    std::string messageStartText() const override { return "F0 00 00 10"; }
    std::string dumpMarkerText() const override { return hexByte(kDumpMarker); }

    // The maker's id and the dump marker, as a received dump is judged
    // (bytes 4 and 5, a unit's device and model number, are not compared).
    bool beginsAsDump(Message bytes) const override {
        return bytes.size() > kAlgorithmByteOffset &&
               std::equal(kDeviceMessageStart.begin(), kDeviceMessageStart.end(), bytes.begin()) &&
               bytes[kDumpMarkerOffset] == kDumpMarker;
    }

    const FileNamePattern& fileNames() const override { return fileNames_; }

  private:
    FileNamePattern fileNames_{"(", ")", ".gsp-2101"};
};

}  // namespace

const DeviceModel& model() {
    static const Gsp2101 gsp2101;
    return gsp2101;
}

}  // namespace kelvara::device::gsp2101
