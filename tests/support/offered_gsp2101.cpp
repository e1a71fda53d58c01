// In a test program, the simulated driver's device is the GSP-2101 before
// main() begins, as each program of ours offers it as it starts.
#include "device/gsp2101/simulated/simulated_gsp2101.h"

namespace {

const bool offered = (kelvara::sim::offerSimulatedGsp2101(), true);

}  // namespace
