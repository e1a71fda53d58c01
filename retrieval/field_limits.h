// The run's four fields as the dialog has them: what each accepts and what
// it holds before anything is typed. The dialog, the command line and its
// help, and the tests read them here.
#pragma once

#include <cstdint>

#include "device/gsp2101/gsp2101_model.h"

namespace kelvara::retrieval {

struct FieldRange {
    std::uint32_t min;
    std::uint32_t max;
};

// Start Program and End Program: the device's programs.
inline constexpr FieldRange kProgramRange{device::gsp2101::kPrograms.first,
                                          device::gsp2101::kPrograms.last};
// Save as Program Number: 0 keeps each program's own number.
inline constexpr FieldRange kSaveAsRange{0, device::gsp2101::kPrograms.last};

inline constexpr std::uint32_t kInitialStartProgram = 1;
inline constexpr std::uint32_t kInitialEndProgram = 1;
inline constexpr std::uint32_t kInitialSaveAsProgram = 0;

}  // namespace kelvara::retrieval
