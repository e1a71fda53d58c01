#include "platform/midi/drivers/jack/port_watch.h"

#include <jack/jack.h>

#include <string>
#include <utility>

#include "platform/midi/drivers/jack/bounded_close.h"
#include "platform/midi/drivers/jack/driver.h"
#include "platform/midi/drivers/jack/jack_client.h"

namespace kelvara::midi::jack {
namespace {

class RegistrationWatch final : public PortWatch {
  public:
    explicit RegistrationWatch(std::function<void()> changed)
        : changed_(std::make_unique<std::function<void()>>(std::move(changed))) {}

    bool start() {
        std::string reason;
        client_ = JackClient::open(std::string(kJackClientBase) + "-watch", reason);
        if (!client_)
            return false;
        jack_set_port_registration_callback(client_->get(), &RegistrationWatch::registered,
                                            changed_.get());
        return client_->activate();
    }

    // The close may wait on a server that does not answer (bounded_close.h):
    // the callback's function goes with the client, so that a close left
    // behind never calls into what has gone; `changed` itself must stay
    // safe to call until then.
    ~RegistrationWatch() override {
        if (client_)
            closeWithin(kCloseLimit,
                        [client = std::move(client_), changed = std::move(changed_)]() mutable {
                            client.reset();  // the callbacks have ended
                            changed.reset();
                        });
    }

  private:
    static void registered(jack_port_id_t, int, void* changed) {
        (*static_cast<std::function<void()>*>(changed))();
    }

    std::unique_ptr<std::function<void()>> changed_;
    std::unique_ptr<JackClient> client_;
};

}  // namespace

std::unique_ptr<PortWatch> watchPorts(std::function<void()> changed) {
    auto watch = std::make_unique<RegistrationWatch>(std::move(changed));
    if (!watch->start())
        return nullptr;
    return watch;
}

}  // namespace kelvara::midi::jack
