// What the ports dialog lists for port listings as real systems show them:
// the default row names the port Kelvara would take and that port is marked,
// loopbacks are marked, Kelvara's own ports are left out, a choice selects
// its row (or a row of its own when it is not there now), and the line under
// the lists says what the environment decides, why a driver has no ports
// and what the last run used.
#include "ui/port_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelvara::midi::DriverKind;
using kelvara::midi::DriverPorts;
using kelvara::midi::OpenedPort;
using kelvara::midi::PortInfo;
using kelvara::ui::EnvironmentChoice;
using kelvara::ui::portRows;
using kelvara::ui::portsNotice;

PortInfo port(std::string name, std::string device, bool physical = false, bool loopback = false,
              bool own = false) {
    PortInfo info;
    info.name = std::move(name);
    info.device = std::move(device);
    info.physical = physical;
    info.loopback = loopback;
    info.ownPort = own;
    return info;
}

// A stock desktop: the kernel's loopback first, then a USB interface; no
// JACK server; the simulated device.
std::vector<DriverPorts> desktop() {
    DriverPorts alsa;
    alsa.driver = DriverKind::Alsa;
    alsa.inputs = {port("Midi Through:Midi Through Port-0 14:0", "Midi Through", false, true),
                   port("UMC404HD 192k:UMC404HD 192k MIDI 1 20:0", "UMC404HD 192k", true)};
    alsa.outputs = alsa.inputs;
    DriverPorts jack;
    jack.driver = DriverKind::Jack;
    jack.problem = "no JACK server running";
    DriverPorts sim;
    sim.driver = DriverKind::Sim;
    sim.inputs = sim.outputs = {port("GSP-2101 (simulated)", "GSP-2101 (simulated)")};
    return {alsa, jack, sim};
}

// A JACK server with a loopback client listed before the device, and
// Kelvara's own ports from an earlier open.
std::vector<DriverPorts> jackServer() {
    DriverPorts jack;
    jack.driver = DriverKind::Jack;
    jack.inputs = {port("Midi Through:out", "Midi Through", false, true),
                   port("kelvara-in:in", "kelvara", false, false, true),
                   port("gsp2101:out", "gsp2101")};
    jack.outputs = {port("Midi Through:in", "Midi Through", false, true),
                    port("gsp2101:in", "gsp2101")};
    return {jack};
}

// Two devices, the name of one held in the other's, the longer listed first.
std::vector<DriverPorts> twoDevices() {
    DriverPorts jack;
    jack.driver = DriverKind::Jack;
    jack.outputs = {port("xgsp2101:in", "xgsp2101"), port("gsp2101:in", "gsp2101")};
    return {jack};
}

std::vector<std::string> texts(const kelvara::ui::PortRows& rows) {
    std::vector<std::string> shown;
    for (const auto& row : rows.rows) shown.push_back(row.text);
    return shown;
}

struct RowsCase {
    const char* name;
    std::vector<DriverPorts> listing;
    std::string driver;
    bool input;
    std::string wanted;
    std::vector<std::string> rows;
    std::size_t selected;
    std::string selectedName;  // what choosing the selected row keeps
};

TEST(PortRows, ListsMarkAndSelect) {
    const std::string umc = "UMC404HD 192k:UMC404HD 192k MIDI 1 20:0";
    const std::string through = "Midi Through:Midi Through Port-0 14:0";
    const std::vector<std::string> desktopRows{"Default: ALSA: " + umc,
                                               "ALSA: " + through + " (loopback)", "ALSA: " + umc};
    const std::vector<std::string> twoDevicesRows{"Default: xgsp2101:in", "xgsp2101:in",
                                                  "gsp2101:in"};
    const std::vector<std::string> jackRows{"Default: gsp2101:out", "Midi Through:out (loopback)",
                                            "gsp2101:out"};
    const std::vector<RowsCase> cases{
        {"auto on a desktop, the default", desktop(), "auto", true, "", desktopRows, 0, ""},
        {"a part of a name, any case", desktop(), "auto", false, "umc", desktopRows, 2, umc},
        {"the loopback by its whole name", desktop(), "auto", true, through, desktopRows, 1,
         through},
        {"ALSA alone names no driver",
         desktop(),
         "alsa",
         true,
         "",
         {"Default: " + umc, through + " (loopback)", umc},
         0,
         ""},
        {"a device that is not there now keeps its row",
         desktop(),
         "auto",
         true,
         "Scarlett",
         {desktopRows[0], desktopRows[1], desktopRows[2], "Scarlett (not found now)"},
         3,
         "Scarlett"},
        {"no JACK server", desktop(), "jack", true, "", {"Default (no port found)"}, 0, ""},
        {"the simulated device",
         desktop(),
         "sim",
         false,
         "",
         {"Default: GSP-2101 (simulated)", "GSP-2101 (simulated)"},
         0,
         ""},
        {"JACK: Kelvara's own ports left out", jackServer(), "jack", true, "", jackRows, 0, ""},
        {"JACK: a whole name, any case", jackServer(), "auto", true, "GSP2101:OUT", jackRows, 2,
         "gsp2101:out"},
        // The row a run would open, by the same rule.
        {"JACK: a whole name over a longer one listed first", twoDevices(), "jack", false,
         "gsp2101:in", twoDevicesRows, 2, "gsp2101:in"},
        {"JACK: a part of two names selects neither",
         twoDevices(),
         "jack",
         false,
         "gsp2101",
         {twoDevicesRows[0], twoDevicesRows[1], twoDevicesRows[2], "gsp2101 (names several ports)"},
         3,
         "gsp2101"},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = portRows(c.listing, c.driver, c.input, c.wanted);
        EXPECT_EQ(texts(rows), c.rows);
        ASSERT_LT(rows.selected, rows.rows.size());
        EXPECT_EQ(rows.selected, c.selected);
        EXPECT_EQ(rows.rows[rows.selected].name, c.selectedName);
    }
}

TEST(PortRows, NoticeSaysWhatDecidesWhatIsMissingAndWhatWasUsed) {
    EXPECT_EQ(portsNotice(desktop(), "alsa", {}, std::nullopt, std::nullopt), "");
    EXPECT_EQ(portsNotice(desktop(), "auto", {}, std::nullopt, std::nullopt),
              "JACK: no JACK server running");

    EnvironmentChoice environment;
    environment.driver = "jack";
    environment.output = "gsp";
    const OpenedPort in{DriverKind::Jack, "gsp2101:out"};
    const OpenedPort out{DriverKind::Jack, "gsp2101:in"};
    EXPECT_EQ(portsNotice(jackServer(), "jack", environment, in, out),
              "Set in the environment, so not chosen here: the driver (KELVARA_MIDI=jack), the "
              "output (KELVARA_MIDI_OUT=gsp). Unset it for the choice made here to count.\n"
              "Ports of the last run (JACK): input gsp2101:out, output gsp2101:in.");
    // Everything set there, as make run sets it: every control is greyed,
    // and the line says why.
    const EnvironmentChoice makeRun{"sim", "GSP-2101 (simulated)", "GSP-2101 (simulated)"};
    EXPECT_EQ(portsNotice({}, "sim", makeRun, std::nullopt, std::nullopt),
              "Nothing can be chosen here: the environment sets the driver (KELVARA_MIDI=sim), "
              "the input (KELVARA_MIDI_IN=GSP-2101 (simulated)), the output "
              "(KELVARA_MIDI_OUT=GSP-2101 (simulated)), as make run does to try Kelvara on the "
              "built-in simulated device. Start Kelvara without these variables to choose here.");
    // Ports of two drivers say whose each is; one alone says it too.
    const OpenedPort alsaOut{DriverKind::Alsa, "UMC404HD 192k:UMC404HD 192k MIDI 1 20:0"};
    EXPECT_EQ(portsNotice(desktop(), "alsa", {}, in, alsaOut),
              "Ports of the last run: input gsp2101:out (JACK), output UMC404HD 192k:UMC404HD 192k "
              "MIDI 1 20:0 (ALSA).");
    EXPECT_EQ(portsNotice(desktop(), "alsa", {}, std::nullopt, alsaOut),
              "Ports of the last run: output UMC404HD 192k:UMC404HD 192k MIDI 1 20:0 (ALSA).");
}

}  // namespace
