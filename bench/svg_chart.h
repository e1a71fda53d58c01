// The benchmark's chart as SVG text: time per program with its wire time
// beside it, and below it what each program took beyond its wire time.
#pragma once

#include <string>

#include "bench/timeline.h"

namespace kelvara::bench {

std::string timePerProgramSvg(const Timeline& timeline, const std::string& title,
                              const std::string& subtitle);

}  // namespace kelvara::bench
