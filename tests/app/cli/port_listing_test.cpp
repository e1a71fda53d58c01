// What --list-ports prints, from port lists as the MIDI layer gives them.
#include "app/cli/port_listing.h"

#include <gtest/gtest.h>

namespace kelvara::cli {
namespace {

using midi::DriverKind;
using midi::DriverPorts;
using midi::PortInfo;

// Fills in only the name and the loopback flag; the other fields keep their defaults, so a test
// that needs an alias sets it afterwards.
PortInfo port(std::string name, bool loopback = false) {
    PortInfo info;
    info.name = std::move(name);
    info.loopback = loopback;
    return info;
}

TEST(PortListing, MarksTheChosenPortsAndSaysWhyADriverHasNone) {
    DriverPorts alsa{DriverKind::Alsa, {}, {}, {}, {}, "cannot open the ALSA sequencer"};
    // The 1 and 0 after the two lists are zero-based choices, input then output: inputs[1] gets
    // the star, while inputs[0] gets only its loopback tag.
    DriverPorts jack{DriverKind::Jack,
                     {port("a2j:Midi Through [14] (capture): Midi Through Port-0", true),
                      port("a2j:UMC1820 [20] (capture): UMC1820 MIDI 1")},
                     {port("a2j:UMC1820 [20] (playback): UMC1820 MIDI 1")},
                     1,
                     0,
                     ""};
    jack.inputs[1].aliases = {"system:midi_capture_2"};
    // Drivers print in the order given, and the closing line about the star comes once, after the
    // last driver, though ALSA has no port to mark.
    EXPECT_EQ(portListing({alsa, jack}, false),
              "ALSA (KELVARA_MIDI=alsa)\n"
              "  no ports: cannot open the ALSA sequencer\n"
              "JACK (KELVARA_MIDI=jack)\n"
              "  input    a2j:Midi Through [14] (capture): Midi Through Port-0 [loopback]\n"
              "  input  * a2j:UMC1820 [20] (capture): UMC1820 MIDI 1 (also system:midi_capture_2)\n"
              "  output * a2j:UMC1820 [20] (playback): UMC1820 MIDI 1\n"
              "* the ports a run would open now\n");
}

TEST(PortListing, SaysWhenARunWouldOpenNothing) {
    const DriverPorts noServer{
        DriverKind::Jack, {}, {}, {}, {}, "no server answers (is a JACK server running?)"};
    // One output, no input and neither port chosen: the output is still listed, without a star,
    // and the empty side gets its own line.
    const DriverPorts listenerOnly{DriverKind::Jack, {}, {port("synth:in")}, {}, {}, ""};
    EXPECT_EQ(portListing({noServer}, false),
              "JACK (KELVARA_MIDI=jack)\n"
              "  no ports: no server answers (is a JACK server running?)\n"
              "A run would open no port now: there is no MIDI device or program to talk to.\n");
    // The second argument, true here, changes only the closing sentence: it blames the name asked
    // for instead of a lack of devices.
    EXPECT_EQ(portListing({listenerOnly}, true),
              "JACK (KELVARA_MIDI=jack)\n"
              "  output   synth:in\n"
              "  no inputs\n"
              "A run would open no port now: none has a name like the one asked for.\n");
}

}  // namespace
}  // namespace kelvara::cli
