// The default choice of ports, over port lists as real systems show them:
// a stock ALSA desktop, PipeWire's JACK, jackd with a2j and with its own
// ALSA MIDI, a JACK server with a loopback client listed before the
// simulated device, and the simulated device in the process. And the
// choice by name, and the reasons when there is nothing to take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/gsp2101/simulated/simulated_gsp2101.h"
#include "platform/midi/drivers/alsa/port_names.h"
#include "platform/midi/drivers/jack/port_listing.h"
#include "platform/midi/drivers/sim/port_listing.h"
#include "platform/midi/drivers/winmm/port_names.h"
#include "platform/midi/endpoints/port_choice.h"

namespace kelvara::midi {
namespace {

// Port names written as literals go through the drivers' own name parsers to become PortInfo
// lists, choosePorts picks an index on each side, and the tests compare the name at that index
// with the expected one. No ALSA, JACK or WinMM is asked for its ports, so the results do not
// depend on the machine. The table of cases runs through one parameterised test and covers parsing
// and choosing together. PortNames checks the parsed fields alone, so when both fail, start with
// the parser.
std::vector<PortInfo> alsa(const std::vector<std::string>& names) {
    std::vector<PortInfo> ports;
    for (const auto& name : names) ports.push_back(alsaPortInfo(name));
    return ports;
}

// Only the name has to be given: a row such as {"qsynth:midi_00"} leaves the aliases empty and
// physical false, which is how the tests write a program's port. A hardware port behind a bridge
// sets physical to true, and so has to spell out its aliases, even as {}.
struct Jack {
    std::string name;
    std::vector<std::string> aliases = {};
    bool physical = false;
};

std::vector<PortInfo> jackPorts(const std::vector<Jack>& list) {
    std::vector<PortInfo> ports;
    // The one physical flag fills two neighbouring fields of the parser's argument, and the last
    // field is false for every port. A case that needs these to differ has to build its PortInfo
    // another way.
    for (const auto& port : list)
        ports.push_back(
            jack::portInfo({port.name, port.aliases, port.physical, port.physical, false}));
    return ports;
}

std::vector<PortInfo> winmmPorts(const std::vector<winmm::DeviceCaps>& devices) {
    std::vector<PortInfo> ports;
    for (const auto& device : devices) ports.push_back(winmm::portInfo(device));
    return ports;
}

// Rows fill this by position, and the last four fields are all strings, so a field added or moved
// among them shifts the values of existing rows without a compile error. An empty wanted name
// leaves that side to the default choice.
struct ChoiceCase {
    const char* system;
    std::vector<PortInfo> inputs;
    std::vector<PortInfo> outputs;
    std::string wantedInput;
    std::string wantedOutput;
    std::string input;  // the name chosen; empty: none
    std::string output;
};

// The test is on the optional and not on the number, since index 0 is a valid choice. No choice
// gives an empty string, which is what a row expects for none. The index is not range-checked, so
// it must come from a choice made over this same list.
std::string nameOf(const std::vector<PortInfo>& ports, const std::optional<std::size_t>& index) {
    return index ? ports[*index].name : std::string();
}

class DefaultChoice : public testing::TestWithParam<ChoiceCase> {};

// Both sides come from a single choosePorts call, because the choice on one side can depend on the
// ports of the other. Names are compared, not indexes, so the ports of one list need distinct
// names for a row to prove anything. On a mismatch the problem text shows why a side stayed empty.
TEST_P(DefaultChoice, TakesTheDevicesPair) {
    const ChoiceCase& c = GetParam();
    const PortChoice choice = choosePorts(c.inputs, c.outputs, c.wantedInput, c.wantedOutput);
    EXPECT_EQ(nameOf(c.inputs, choice.input), c.input) << c.system << ": " << choice.inputProblem;
    EXPECT_EQ(nameOf(c.outputs, choice.output), c.output)
        << c.system << ": " << choice.outputProblem;
}

// The loopback comes first on purpose: a choice that simply took index 0 would fail the cases that
// use this list.
const std::vector<std::string> kStockDesktop{"Midi Through:Midi Through Port-0 14:0",
                                             "UMC204HD 192k:UMC204HD 192k MIDI 1 20:0"};

// Most rows put a wrong candidate first. With the keyboard, Keystation (client 24) has no output,
// so GSP Interface (client 28), present on both sides, wins. When no device has both sides, as
// with keyboard:out, each side falls back to its first usable port, here synth:in. For names,
// "umc:capture_1" is also part of "umc:capture_10", yet the second port is taken because its alias
// is equal in whole. Test names come from the row's index, as googletest allows no spaces or
// punctuation in them; a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    RealPortLists, DefaultChoice,
    testing::Values(
        ChoiceCase{"stock Windows: its own synthesizer first, then a USB interface",
                   winmmPorts({{"UM-ONE"}}),
                   winmmPorts({{"Microsoft GS Wavetable Synth", true}, {"UM-ONE"}}), "", "",
                   "UM-ONE", "UM-ONE"},
        ChoiceCase{"a stock ALSA desktop: the kernel's loopback first, then a USB interface",
                   alsa(kStockDesktop), alsa(kStockDesktop), "", "",
                   "UMC204HD 192k:UMC204HD 192k MIDI 1 20:0",
                   "UMC204HD 192k:UMC204HD 192k MIDI 1 20:0"},
        ChoiceCase{"ALSA: a synth that only listens, a keyboard, another Kelvara's ports",
                   alsa({"Midi Through:Midi Through Port-0 14:0", "kelvara:out 129:0",
                         "Keystation 49:Keystation 49 MIDI 1 24:0",
                         "GSP Interface:GSP Interface MIDI 1 28:0"}),
                   alsa({"Midi Through:Midi Through Port-0 14:0",
                         "FLUID Synth (4711):Synth input port (4711:0) 128:0", "kelvara:in 130:0",
                         "GSP Interface:GSP Interface MIDI 1 28:0"}),
                   "", "", "GSP Interface:GSP Interface MIDI 1 28:0",
                   "GSP Interface:GSP Interface MIDI 1 28:0"},
        ChoiceCase{"PipeWire's JACK, another program listening first",
                   jackPorts({{"Midi-Bridge:Midi Through:(capture_0) Midi Through Port-0",
                               {"alsa:seq:default:client_14:capture_0"},
                               true},
                              {"Midi-Bridge:UMC204HD 192k:(capture_0) UMC204HD 192k MIDI 1",
                               {"alsa:seq:default:client_20:capture_0"},
                               true}}),
                   jackPorts({{"qsynth:midi_00"},
                              {"Midi-Bridge:Midi Through:(playback_0) Midi Through Port-0",
                               {"alsa:seq:default:client_14:playback_0"},
                               true},
                              {"Midi-Bridge:UMC204HD 192k:(playback_0) UMC204HD 192k MIDI 1",
                               {"alsa:seq:default:client_20:playback_0"},
                               true}}),
                   "", "", "Midi-Bridge:UMC204HD 192k:(capture_0) UMC204HD 192k MIDI 1",
                   "Midi-Bridge:UMC204HD 192k:(playback_0) UMC204HD 192k MIDI 1"},
        ChoiceCase{
            "jackd with a2j",
            jackPorts({{"a2j:Midi Through [14] (capture): Midi Through Port-0", {}, true},
                       {"a2j:UMC204HD 192k [20] (capture): UMC204HD 192k MIDI 1", {}, true}}),
            jackPorts({{"a2j:Midi Through [14] (playback): Midi Through Port-0", {}, true},
                       {"a2j:UMC204HD 192k [20] (playback): UMC204HD 192k MIDI 1", {}, true}}),
            "", "", "a2j:UMC204HD 192k [20] (capture): UMC204HD 192k MIDI 1",
            "a2j:UMC204HD 192k [20] (playback): UMC204HD 192k MIDI 1"},
        ChoiceCase{
            "jackd's own ALSA MIDI: the device only in the aliases",
            jackPorts({{"system:midi_capture_1", {"alsa_pcm:Midi-Through/midi_capture_1"}, true},
                       {"system:midi_capture_2", {"alsa_pcm:UMC204HD-192k/midi_capture_1"}, true}}),
            jackPorts(
                {{"system:midi_playback_1", {"alsa_pcm:Midi-Through/midi_playback_1"}, true},
                 {"system:midi_playback_2", {"alsa_pcm:UMC204HD-192k/midi_playback_1"}, true}}),
            "", "", "system:midi_capture_2", "system:midi_playback_2"},
        ChoiceCase{"JACK: a loopback client called Midi Through listed before the simulated device",
                   jackPorts({{"Midi Through:capture"}, {"gsp2101-sim:gsp2101-out"}}),
                   jackPorts({{"Midi Through:playback"}, {"gsp2101-sim:gsp2101-in"}}), "", "",
                   "gsp2101-sim:gsp2101-out", "gsp2101-sim:gsp2101-in"},
        ChoiceCase{"JACK: a program that only listens, and a device without a pair",
                   jackPorts({{"keyboard:out"}}), jackPorts({{"synth:in"}, {"recorder:in"}}), "",
                   "", "keyboard:out", "synth:in"},
        ChoiceCase{"the simulated device in the process", simulated::listPorts().inputs,
                   simulated::listPorts().outputs, "", "", sim::kSimulatedGsp2101PortName,
                   sim::kSimulatedGsp2101PortName},
        ChoiceCase{"by name, any case, a loopback too when named", alsa(kStockDesktop),
                   alsa(kStockDesktop), "THROUGH", "umc", "Midi Through:Midi Through Port-0 14:0",
                   "UMC204HD 192k:UMC204HD 192k MIDI 1 20:0"},
        ChoiceCase{
            "by an alias's name",
            jackPorts({{"system:midi_capture_1", {"alsa_pcm:Midi-Through/midi_capture_1"}, true},
                       {"system:midi_capture_2", {"alsa_pcm:UMC204HD-192k/midi_capture_1"}, true}}),
            jackPorts({}), "umc204", "", "system:midi_capture_2", ""},
        ChoiceCase{"a whole name over a longer one listed first that holds it",
                   jackPorts({{"xgsp2101-sim:gsp2101-out"}, {"gsp2101-sim:gsp2101-out"}}),
                   jackPorts({{"xgsp2101-sim:gsp2101-in"}, {"gsp2101-sim:gsp2101-in"}}),
                   "gsp2101-sim:gsp2101-out", "GSP2101-SIM:GSP2101-IN", "gsp2101-sim:gsp2101-out",
                   "gsp2101-sim:gsp2101-in"},
        ChoiceCase{"a whole alias over a longer name that holds it",
                   jackPorts({{"umc:capture_10"}, {"system:midi_capture_1", {"umc:capture_1"}}}),
                   jackPorts({}), "umc:capture_1", "", "system:midi_capture_1", ""},
        ChoiceCase{"one side named: the other of the same device",
                   jackPorts({{"gsp2101-sim:gsp2101-out"}, {"other:out"}}),
                   jackPorts({{"other:in"}, {"gsp2101-sim:gsp2101-in"}}), "gsp2101", "",
                   "gsp2101-sim:gsp2101-out", "gsp2101-sim:gsp2101-in"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The reasons are compared in full, so a change of wording in the choice has to be made here as
// well.
TEST(PortChoice, SaysWhyWhenThereIsNothingToTake) {
    const auto through = alsa({"Midi Through:Midi Through Port-0 14:0"});
    PortChoice choice = choosePorts(through, through, "", "");
    EXPECT_FALSE(choice.input);
    EXPECT_EQ(choice.inputProblem,
              "no port but a loopback (Midi Through:Midi Through Port-0 14:0); name it to use it");

    const auto ports = jackPorts({{"Midi Through:capture"}, {"gsp2101-sim:gsp2101-out"}});
    // The reason lists all the ports of the side, the loopback included, since a loopback can
    // still be taken by name.
    choice = choosePorts(ports, {}, "umc", "");
    EXPECT_EQ(
        choice.inputProblem,
        "no port named like 'umc' (there are: Midi Through:capture, gsp2101-sim:gsp2101-out)");
    // Each side has its own reason: the empty output list is reported as such, although a name was
    // asked for on the input only.
    EXPECT_EQ(choice.outputProblem, "no ports");

    // A part of several names chooses none of them.
    const auto two = jackPorts({{"xgsp2101-sim:gsp2101-in"}, {"gsp2101-sim:gsp2101-in"}});
    // "gsp2101" is part of both names and equal to neither, so the count is 2 and nothing is
    // taken. The table has the same pair of ports resolved by giving the whole name.
    choice = choosePorts({}, two, "", "gsp2101");
    EXPECT_FALSE(choice.output);
    EXPECT_EQ(choice.outputProblem,
              "'gsp2101' names 2 ports (xgsp2101-sim:gsp2101-in, gsp2101-sim:gsp2101-in); give "
              "the whole name of one");

    // Our own ports are neither taken nor offered.
    const auto own = alsa({"kelvara:out 129:0"});
    // "kelvara" would match this port's name if it were still a candidate. The expected reason is
    // that of an empty list, not "no port named like", so the port must be dropped before names
    // are matched.
    choice = choosePorts(own, {}, "kelvara", "");
    EXPECT_FALSE(choice.input);
    EXPECT_EQ(choice.inputProblem, "no ports");
}

TEST(PortNames, TellDeviceHardwareLoopbackAndOurOwn) {
    const PortInfo usb = alsaPortInfo("UMC204HD 192k:UMC204HD 192k MIDI 1 20:0");
    // For ALSA the device is the client number, the part before the colon in the closing "20:0".
    // It ties an input to the output of the same client.
    EXPECT_EQ(usb.device, "20");
    EXPECT_TRUE(usb.physical);
    EXPECT_FALSE(usb.loopback);
    const PortInfo through = alsaPortInfo("Midi Through:Midi Through Port-0 14:0");
    EXPECT_TRUE(through.loopback);
    EXPECT_FALSE(through.physical);
    const PortInfo program = alsaPortInfo("FLUID Synth (4711):Synth input port (4711:0) 128:0");
    EXPECT_FALSE(program.physical);
    // The name holds two pairs of numbers, (4711:0) and 128:0. The closing one is the address, so
    // the device is 128 and not 4711.
    EXPECT_EQ(program.device, "128");
    EXPECT_TRUE(alsaPortInfo("kelvara:in 130:0").ownPort);

    const auto bridged =
        jackPorts({{"Midi-Bridge:UMC204HD 192k:(capture_0) UMC204HD 192k MIDI 1", {}, true},
                   {"a2j:UMC204HD 192k [20] (playback): UMC204HD 192k MIDI 1", {}, true},
                   {"system:midi_capture_1", {"alsa_pcm:Midi-Through/midi_capture_1"}, true},
                   {"gsp2101-sim:gsp2101-out"}});
    // With PipeWire the device stands between the "Midi-Bridge:" prefix and ":(capture_0)".
    // Dropping the direction gives the capture and playback ports the same device, which pairing
    // needs.
    EXPECT_EQ(bridged[0].device, "UMC204HD 192k");
    // With a2j the client number in brackets stays in the device and "(playback)" goes, so the two
    // directions agree here too.
    EXPECT_EQ(bridged[1].device, "UMC204HD 192k [20]");
    // The port's own name says nothing of the device, so it is read from the alias, between
    // "alsa_pcm:" and the slash. The alias has a hyphen where other names have a space, and the
    // loopback must be recognised in that spelling too.
    EXPECT_EQ(bridged[2].device, "Midi-Through");
    EXPECT_TRUE(bridged[2].loopback);
    // Without a bridge prefix or a telling alias, the device is the JACK client's name, the part
    // before the colon.
    EXPECT_EQ(bridged[3].device, "gsp2101-sim");
}

}  // namespace
}  // namespace kelvara::midi
