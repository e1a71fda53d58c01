#include "platform/midi/drivers/jack/jack_client.h"

namespace kelvara::midi::jack {

struct JackClient::Opened {};

std::unique_ptr<JackClient> JackClient::open(const std::string& wantedName, std::string& reason) {
    jack_status_t status{};
    jack_client_t* client = jack_client_open(wantedName.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        reason = (status & JackServerFailed) != 0 || (status & JackServerError) != 0
                     ? "no ports (is a JACK server running?)"
                     : "the JACK server refused a client (status " + std::to_string(status) + ")";
        return nullptr;
    }
    return std::make_unique<JackClient>(Opened{}, client);
}

JackClient::JackClient(const Opened&, jack_client_t* client)
    : client_(client), name_(jack_get_client_name(client)) {}

JackClient::~JackClient() {
    // Deactivating first ends the process callback before anything of the
    // owner's that it uses goes.
    if (active_)
        jack_deactivate(client_);
    jack_client_close(client_);
}

bool JackClient::activate() {
    active_ = jack_activate(client_) == 0;
    return active_;
}

}  // namespace kelvara::midi::jack
