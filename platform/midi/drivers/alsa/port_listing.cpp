/*
 * Walks the sequencer's clients and their ports, and sorts those that carry MIDI into inputs and
 * outputs. The walk uses a handle it is given and keeps the addresses; the variant for the front
 * ends opens a client just for the call and passes on the port descriptions alone. Looking up a
 * single address builds the name the same way as the walk, so the two can be compared.
 */
#include "platform/midi/drivers/alsa/port_listing.h"

#include "platform/midi/drivers/alsa/announce.h"
#include "platform/midi/drivers/alsa/port_names.h"
#include "platform/midi/drivers/alsa/seq_client.h"

namespace kelvara::midi::alsa {
namespace {

// Both bits are needed: the port can be read, and other clients may subscribe to what it sends. A
// port with only one of them is not listed in that direction.
constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

bool carriesMidi(unsigned type) {
    return (type & (SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH |
                    SND_SEQ_PORT_TYPE_APPLICATION)) != 0;
}

}  // namespace

ListedPorts listPortsOf(snd_seq_t* seq) {
    ListedPorts listed;
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // The query moves on to the next higher number, so starting at -1 lets client 0 be found
    // first.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int number = snd_seq_client_info_get_client(client);
        if (number == kSystemClient)
            continue;
        snd_seq_port_info_set_client(port, number);
        // Starts over for each client; left at the previous client's last port, the query would
        // pass over lower numbers.
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            if (!carriesMidi(snd_seq_port_info_get_type(port)))
                continue;
            const unsigned caps = snd_seq_port_info_get_capability(port);
            ListedPort entry;
            // Copied out, as the next query overwrites the port info.
            entry.address = *snd_seq_port_info_get_addr(port);
            entry.info = alsaPortInfo(alsaPortName(snd_seq_client_info_get_name(client),
                                                   snd_seq_port_info_get_name(port), number,
                                                   entry.address.port));
            // The two tests are independent: a port with all four bits enters both lists.
            if ((caps & kReadable) == kReadable)
                listed.inputs.push_back(entry);
            if ((caps & kWritable) == kWritable)
                listed.outputs.push_back(entry);
        }
    }
    return listed;
}

DriverPorts listPorts() {
    DriverPorts ports;
    ports.driver = DriverKind::Alsa;
    auto client = SeqClient::open(kAlsaClientName, ports.problem);
    if (!client)
        return ports;
    const ListedPorts listed = listPortsOf(client->get());
    for (const auto& port : listed.inputs) ports.inputs.push_back(port.info);
    for (const auto& port : listed.outputs) ports.outputs.push_back(port.info);
    // Ports in one direction alone are enough to raise no problem.
    if (ports.inputs.empty() && ports.outputs.empty())
        ports.problem = "no ALSA MIDI ports";
    return ports;
}

std::string portNameAt(snd_seq_t* seq, snd_seq_addr_t address) {
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    if (snd_seq_get_any_client_info(seq, address.client, client) < 0 ||
        snd_seq_get_any_port_info(seq, address.client, address.port, port) < 0)
        return {};
    return alsaPortName(snd_seq_client_info_get_name(client), snd_seq_port_info_get_name(port),
                        address.client, address.port);
}

}  // namespace kelvara::midi::alsa
