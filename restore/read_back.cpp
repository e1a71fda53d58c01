/*
 * Reads a slot up to three times until an answer settles the verdict. A match or a failed reading
 * ends it at once; a differing answer has to be seen twice.
 */
#include "restore/read_back.h"

#include <algorithm>
#include <utility>

namespace kelvara::restore {

ReadBack readBack(const device::DeviceModel& device, std::span<const unsigned char> sent,
                  const std::function<SlotReading(unsigned reading)>& read) {
    ReadBack back;
    std::vector<std::vector<unsigned char>> differing;  // answers not as sent
    for (unsigned n = 1; n <= kMostReadings; ++n) {
        back.readings = n;
        SlotReading reading = read(n);
        if (reading.result != exchange::ProgramReader::Result::Complete) {
            back.verdict = ReadBack::Verdict::NotRead;
            back.failure = reading.result;
            return back;
        }
        const auto difference = exchange::compareProgram(device, reading.bytes, sent);
        if (!difference) {
            back.verdict = ReadBack::Verdict::AsSent;
            return back;
        }
        // Looks through all earlier differing answers, not just the last: with answers A, B, A the
        // third matches the first and settles it.
        if (std::find(differing.begin(), differing.end(), reading.bytes) != differing.end()) {
            back.verdict = ReadBack::Verdict::NotAsSent;
            back.difference = *difference;
            return back;
        }
        differing.push_back(std::move(reading.bytes));
    }
    back.verdict = ReadBack::Verdict::AnswersDiffer;
    return back;
}

}  // namespace kelvara::restore
