// The input port's first-in, first-out queue of received blocks: the three
// operations of a pointer list that the port uses. It has no lock of its own;
// the port holds its queue lock around every call.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/midi/winmm/mmsystem.h"

namespace kelvara::win_midi {

class PacketQueue {
  public:
    // May throw std::bad_alloc; the queue is then unchanged.
    void addTail(midihdr_tag* block) { blocks_.push_back(block); }

    // Only ever called on a non-empty queue.
    midihdr_tag* removeHead() {
        midihdr_tag* head = blocks_.front();
        blocks_.pop_front();
        return head;
    }

    std::size_t count() const { return blocks_.size(); }
    bool isEmpty() const { return blocks_.empty(); }

  private:
    std::deque<midihdr_tag*> blocks_;
};

}  // namespace kelvara::win_midi
