/*
 * Turns hold points into positions in the whole stream of bytes the cable carries, and stops the
 * stream there. answerQueued arms points relative to queued_, pass lets chunks through up to the
 * first armed position and advances passed_, report prints once the caller's count of departed
 * bytes gets that far, and release drops the point so that the next pass goes on. An answer must
 * be given to answerQueued before its bytes reach pass, or its point would be noticed too late.
 */
#include "tools/gsp2101-sim/answer_hold.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace kelvara::sim {

std::optional<HoldPoint> parseHoldPoint(const std::string& text, std::string& error) {
    HoldPoint point;
    const char* const end = text.data() + text.size();
    const auto [afterProgram, programError] = std::from_chars(text.data(), end, point.program);
    if (programError != std::errc{} || afterProgram == end || *afterProgram != ':' ||
        point.program < 1 || point.program > 256) {
        error = "--hold wants PROGRAM:BYTES with a program 1-256, not '" + text + "'";
        return std::nullopt;
    }
    const auto [afterBytes, bytesError] = std::from_chars(afterProgram + 1, end, point.bytes);
    if (bytesError != std::errc{} || afterBytes != end || afterProgram + 1 == end) {
        error = "--hold wants PROGRAM:BYTES with a count of bytes, not '" + text + "'";
        return std::nullopt;
    }
    return point;
}

void AnswerHold::answerQueued(int program, std::size_t bytes) {
    // Only the first answer for a program holds: a request for it again
    // (after a loss the hold brought about) is answered straight through.
    std::vector<Pending> armed;
    for (auto point = points_.begin(); point != points_.end();) {
        if (point->program != program) {
            ++point;
            continue;
        }
        const std::size_t into = std::min(point->bytes, bytes);
        // A count past the end of the answer becomes a hold at its end: with 100 bytes queued
        // before, an answer of 40 and a point at 500, the position is 140.
        armed.push_back({program, into, queued_ + into});
        point = points_.erase(point);
    }
    // The points may have been given in any order, while pass and report look only at the front of
    // pending_.
    std::sort(armed.begin(), armed.end(),
              [](const Pending& a, const Pending& b) { return a.at < b.at; });
    pending_.insert(pending_.end(), armed.begin(), armed.end());
    queued_ += bytes;
    if (!armed.empty())
        watched_.push_back({program, queued_});
}

std::vector<Cable::Chunk> AnswerHold::pass(std::vector<Cable::Chunk> chunks) {
    for (auto& chunk : chunks) kept_.push_back(std::move(chunk));
    std::vector<Cable::Chunk> out;
    while (!holding_) {
        // Tested before kept_ is looked at, so a hold begins even when no bytes are waiting behind
        // it.
        if (!pending_.empty() && pending_.front().at <= passed_) {
            holding_ = true;
            break;
        }
        if (kept_.empty())
            break;
        Cable::Chunk& chunk = kept_.front();
        // With 100 bytes passed, a point at 104 cuts a chunk of 10 into 4 that go and 6 that stay;
        // a chunk that ends right at the point goes whole.
        if (!pending_.empty() && pending_.front().at < passed_ + chunk.bytes.size()) {
            // The point lies inside this chunk: its first part goes, the
            // rest waits. A part after the first is no message's start.
            const auto cut = static_cast<std::ptrdiff_t>(pending_.front().at - passed_);
            Cable::Chunk first;
            first.bytes.assign(chunk.bytes.begin(), chunk.bytes.begin() + cut);
            first.crossedUs = chunk.crossedUs;
            chunk.bytes.erase(chunk.bytes.begin(), chunk.bytes.begin() + cut);
            passed_ += first.bytes.size();
            out.push_back(std::move(first));
            continue;
        }
        passed_ += chunk.bytes.size();
        out.push_back(std::move(chunk));
        kept_.pop_front();
    }
    return out;
}

void AnswerHold::release() {
    if (!holding_)
        return;
    holding_ = false;
    announced_ = false;
    // Left in place, the point would stop the next pass again, because its position is not beyond
    // passed_.
    pending_.pop_front();
}

void AnswerHold::report(std::uint64_t left) {
    if (holding_ && !announced_ && left >= pending_.front().at) {
        announced_ = true;
        std::printf("holding %d at %zu\n", pending_.front().program, pending_.front().bytes);
        std::fflush(stdout);
    }
    // A hold at the very end of this answer must be released before the answer is reported. A
    // point at the same position for another program, set before that answer's first byte, does
    // not delay the line.
    while (!watched_.empty() && left >= watched_.front().end &&
           (pending_.empty() || pending_.front().at > watched_.front().end ||
            pending_.front().program != watched_.front().program)) {
        std::printf("answered %d\n", watched_.front().program);
        std::fflush(stdout);
        watched_.pop_front();
    }
}

}  // namespace kelvara::sim
