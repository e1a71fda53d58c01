// A second device, made up for the tests: the PX-7, whose messages and
// files are shaped unlike the GSP-2101's, so that a run that reads any
// GSP-2101 byte or name by hand fails with it. All a second device takes is
// a folder like this one.
//
//   request   F0 7D 11 nn F7               nn: program - 1 (programs 1 to 64)
//   answer    F0 7D 7F F7                  an acknowledgement, first
//   dump      F0 7D 12 nn L name... f data... F7
//             L name bytes (ASCII); f = 01: the packet follows
//   packet    F0 7D 13 data... F7
//   file      NAME-NUMBER.px7
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/device_model.h"

namespace kelvara::test::px7 {

const device::DeviceModel& model();

// The PX-7's messages, as the device sends them.
std::vector<std::uint8_t> acknowledgement();
std::vector<std::uint8_t> dump(std::uint16_t program, const std::string& name, bool withPacket);
std::vector<std::uint8_t> packet(std::uint16_t program);

}  // namespace kelvara::test::px7
