/*
 * Turns messages and events into timed lines for one sink shared by the whole process. The logging
 * functions test an atomic flag first and build their text without the lock; writeLine() then
 * takes the lock, stamps the time and calls the sink.
 */
#include "win_midi/midi_log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/midi/winmm/midi_bytes.h"

namespace kelvara::win_midi {
namespace {

using LogClock = std::chrono::steady_clock;

struct MidiLog {
    std::mutex lock;
    MidiLogSink sink;            // under lock
    LogClock::time_point start;  // under lock
    std::atomic<bool> on{false};
};

MidiLog& theLog() {
    static MidiLog log;
    return log;
}

void writeLine(std::string_view what) {
    MidiLog& log = theLog();
    std::lock_guard guard(log.lock);
    // Tested again under the lock, because the sink may have been cleared since the caller read
    // the flag.
    if (!log.sink) {
        return;
    }
    const auto since =
        std::chrono::duration_cast<std::chrono::microseconds>(LogClock::now() - log.start);
    // The sink runs with the lock held, so it must not log or change the sink itself: the mutex is
    // not recursive.
    log.sink(midiLogLine(since, what));
}

}  // namespace

void setMidiLogSink(MidiLogSink sink) {
    MidiLog& log = theLog();
    std::lock_guard guard(log.lock);
    // Read before the move below, which leaves `sink` in an unspecified state.
    log.on = static_cast<bool>(sink);
    log.sink = std::move(sink);
    log.start = LogClock::now();
}

void restartMidiLogClock() {
    MidiLog& log = theLog();
    std::lock_guard guard(log.lock);
    log.start = LogClock::now();
}

bool midiLogOn() {
    return theLog().on.load(std::memory_order_relaxed);
}

void logMidiMessage(MidiLogDirection direction, std::span<const std::uint8_t> bytes) {
    if (!midiLogOn()) {
        return;
    }
    std::string what = direction == MidiLogDirection::Out ? "out" : "in";
    // Three characters a byte, a space and two hex digits: "out" with F0 F7 needs 3 + 6 = 9.
    what.reserve(what.size() + 3 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        what += ' ';
        what += midi::hexByte(byte);
    }
    writeLine(what);
}

void logMidiEvent(std::string_view text) {
    if (midiLogOn()) {
        writeLine(text);
    }
}

std::string midiLogLine(std::chrono::microseconds sinceStart, std::string_view what) {
    const long long micros = sinceStart.count() < 0 ? 0 : sinceStart.count();
    char time[32];
    // 12345 microseconds split into 12 and 345; the zero padding keeps 12005 as 12.005 instead of
    // 12.5.
    std::snprintf(time, sizeof time, "%6lld.%03lld ", micros / 1000, micros % 1000);
    std::string line(time);
    line += what;
    return line;
}

}  // namespace kelvara::win_midi
