// A counting semaphore that the real-time thread may post to: sem_post
// neither blocks nor allocates, and is safe even in a signal handler (JACK's
// shutdown callback has those rules). The waiting side is a thread of the
// driver's that sleeps until there is something to do.
#pragma once

#include <semaphore.h>

#include <cerrno>

namespace kelvara::midi::jack {

class WakeUp {
  public:
    WakeUp() { sem_init(&semaphore_, 0, 0); }
    ~WakeUp() { sem_destroy(&semaphore_); }

    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;

    void post() { sem_post(&semaphore_); }

    void wait() {
        while (sem_wait(&semaphore_) != 0 && errno == EINTR) {
            // a signal came: wait on
        }
    }

  private:
    sem_t semaphore_;
};

}  // namespace kelvara::midi::jack
