#include "platform/midi/drivers/jack/jack_client.h"

#include <mutex>

#include "platform/midi/drivers/common/library_noise.h"

namespace kelvara::midi::jack {
namespace {

void jackError(const char* text) {
    noise::libraryMessage("JACK", text);
}

// JACK's messages ("Cannot connect to server socket", ...) go where the
// other libraries' go; set before the first client, for the process.
void quietJack() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(&jackError);
        jack_set_info_function(&jackError);
    });
}

}  // namespace

struct JackClient::Opened {};

std::unique_ptr<JackClient> JackClient::open(const std::string& wantedName, std::string& reason) {
    quietJack();
    jack_status_t status{};
    jack_client_t* client = jack_client_open(wantedName.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        reason = (status & JackServerFailed) != 0 || (status & JackServerError) != 0
                     ? "no server answers (is a JACK server running?)"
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
