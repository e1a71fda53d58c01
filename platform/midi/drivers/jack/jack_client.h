// One JACK client, owned: opened without starting a server, closed (and
// deactivated first, when it was activated) when the object goes.
#pragma once

#include <jack/jack.h>

#include <memory>
#include <string>

namespace kelvara::midi::jack {

class JackClient {
  public:
    // Null, with why in `reason`, when no server answers to the name the
    // environment gives (JACK_DEFAULT_SERVER) or the server refuses.
    static std::unique_ptr<JackClient> open(const std::string& wantedName, std::string& reason);

    struct Opened;  // only open() makes one
    JackClient(const Opened&, jack_client_t* client);
    ~JackClient();

    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    jack_client_t* get() const { return client_; }
    // The name the server gave, "kelvara-01" when "kelvara" was taken.
    const std::string& name() const { return name_; }

    bool activate();

  private:
    jack_client_t* client_;
    std::string name_;
    bool active_ = false;
};

}  // namespace kelvara::midi::jack
