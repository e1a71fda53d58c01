// A slot read back after a send and judged against what was sent. An answer
// that holds what was sent shows the slot holds it: a byte spoiled on the
// way in does not happen to give the bytes sent. An answer that differs may
// be the slot or only the answer (a byte changed on the cable or in an
// interface, which no driver can report), so the slot is read again; it is
// said to differ only when two answers agree on a difference, and a third
// reading decides when the first two differ from each other too.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "exchange/program_comparison.h"
#include "exchange/program_reader.h"

namespace kelvara::restore {

// One reading of the slot: how it ended, and the answer's bytes (the dump
// and its packet after it) when it ended whole.
struct SlotReading {
    exchange::ProgramReader::Result result = exchange::ProgramReader::Result::NoResponse;
    std::vector<unsigned char> bytes;
};

struct ReadBack {
    enum class Verdict {
        AsSent,         // an answer held what was sent
        NotAsSent,      // two answers agree on `difference`
        NotRead,        // a reading did not end whole: `failure` says how
        AnswersDiffer,  // three answers, none as sent, no two alike
    };
    Verdict verdict = Verdict::NotRead;
    exchange::ProgramDifference difference;
    exchange::ProgramReader::Result failure = exchange::ProgramReader::Result::NoResponse;
    unsigned readings = 0;  // how many were taken
};

inline constexpr unsigned kMostReadings = 3;

// `read(n)` reads the slot for the n-th time, n from 1 to kMostReadings;
// the next reading is taken only while no verdict is reached.
// The answers are compared by `device`'s rules.
ReadBack readBack(const device::DeviceModel& device, std::span<const unsigned char> sent,
                  const std::function<SlotReading(unsigned reading)>& read);

}  // namespace kelvara::restore
