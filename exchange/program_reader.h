// One program read from the device as the run takes it.
//
// A reading is one exchange. One that overlapped a loss the driver is sure
// of (bytes dropped on our port, a cycle our own client missed) is never
// used: the program is asked for again. One that overlapped only an xrun
// of the MIDI server (some client ran late: most cost nothing) is a doubt,
// not a verdict: when it passed every check it is kept as a candidate, and
// it is saved once a second reading gives the same bytes; a reading free of
// both is taken as it is. Readings go on while they may still help, up to
// kMostReadings; a program that no two readings decided is reported as lost.
//
// When the reading is verified, the program is read a second time and kept
// only when both answers agree byte for byte (the dump and the packet);
// when they differ a third answer decides, and the program is kept when two
// of the three agree. A dump has no checksum: a byte changed on the cable
// or in an interface leaves a message that looks whole, and only a second
// answer can show it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exchange/program_exchange.h"

namespace kelvara::exchange {

class ProgramReader {
  public:
    enum class Result {
        NoResponse,     // nothing came within the reply wait
        InvalidData,    // something came, never this program's dump
        PacketMissing,  // the dump came, its packet did not
        Lost,           // bytes were lost on every attempt
        AnswersDiffer,  // verified: no two of three answers agree
        Disconnected,   // the device went away (disconnection()); the run ends
        Complete,       // the answer held (verified: the one two answers agree on)
    };

    // `status` shows a status text; `verify` asks for every program twice.
    // The device's model outlives the reader.
    ProgramReader(const device::DeviceModel& device, WinMIDIIn& in, WinMIDIOut& out,
                  std::function<void(const std::string&)> status, bool verify);

    // Reads the program. The blocks of the answer it ends with stay held
    // until release() or the next read().
    Result read(std::uint16_t program);

    // The dump's bytes, and the packet's (none when no packet came).
    std::span<std::uint8_t> dump() const { return exchange_.dump(); }
    std::span<const std::uint8_t> packet() const { return exchange_.packet(); }
    // The dump's bytes and the packet's after them, as a program file holds
    // them (save-as aside); what a file or a sent file is compared with.
    std::vector<unsigned char> answerBytes() const;
    bool requestCameBack() const { return exchange_.requestCameBack(); }
    const std::string& disconnection() const { return exchange_.disconnection(); }
    // How many answers the program kept agreed on, and of how many: 0 of 0
    // when not verified, 2 of 2, or 2 of 3.
    unsigned answersAgreeing() const { return agreeing_; }
    unsigned answersCompared() const { return compared_; }
    // What the last read() took: how many times the program was asked for,
    // and how many xruns the MIDI server reported meanwhile.
    unsigned readings() const { return readings_; }
    std::uint32_t xrunsWhileRead() const { return xruns_; }

    // The most readings of one program. Each reading at the cable's pace
    // takes a quarter to two thirds of a second; on a server that runs
    // late twice a second about half the readings see an xrun, so two
    // agreeing readings come within three or four. A loaded machine really
    // loses bytes too (its own client misses a cycle): on two cores with
    // another client running late at real-time priority, a program with a
    // packet (two thirds of a second on the cable) lost bytes in most
    // readings, and eight in a row twice in a run of 20. Twelve leave room
    // for that and bound a program that is never decided to about ten seconds.
    static constexpr unsigned kMostReadings = 12;
    // Of them, the most that got nothing at all, so that a device that is
    // really silent is not asked twelve times. A reading that lost bytes and
    // then heard nothing ends soon after the loss, but the last of these,
    // which waits out the device's silence: that tells a silent device from
    // a lost answer.
    static constexpr unsigned kMostSilentReadings = 3;
    // And the most that got nothing whole while the server only ran late
    // (an invalid reply, a missing packet): then that is the ending.
    static constexpr unsigned kMostIncompleteReadings = 3;

    void release() { exchange_.release(); }

  private:
    // An answer's bytes, kept while the next answer comes.
    struct Answer {
        std::vector<unsigned char> dump;
        std::optional<std::vector<unsigned char>> packet;
        bool operator==(const Answer&) const = default;
    };
    // Readings until one answer can be trusted, or none will be.
    Result readingResult(std::uint16_t program);
    Answer held() const;

    std::function<void(const std::string&)> status_;
    bool verify_;
    ProgramExchange exchange_;
    unsigned agreeing_ = 0;
    unsigned compared_ = 0;
    unsigned readings_ = 0;
    std::uint32_t xruns_ = 0;
    WinMIDIIn& in_;
};

}  // namespace kelvara::exchange
