// The GSP-2101 as the runs take it (device/device_model.h): its dump
// messages (dump_message.h) and its program files, "NAME(NUMBER).gsp-2101".
#pragma once

#include "device/device_model.h"
#include "device/gsp2101/dump_message.h"

namespace kelvara::device::gsp2101 {

// Its programs, for what must know them before any run (a dialog's field).
inline constexpr ProgramRange kPrograms{kFirstProgram, kLastProgram};

const DeviceModel& model();

}  // namespace kelvara::device::gsp2101
