// The name the program shows its users: the caption of the main window and
// of every box the framework shows in the program's name.
#pragma once

namespace kelvara::res {

inline constexpr char kApplicationName[] = "Kelvara";

}  // namespace kelvara::res
