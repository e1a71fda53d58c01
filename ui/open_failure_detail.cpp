#include "ui/open_failure_detail.h"

#include "platform/midi/midi_ports.h"
#include "res/run_dialog_texts.h"

namespace kelvara::ui {

std::string openFailureDetail(run::PortDirection direction) {
    const std::string reason = midi::lastOpenFailure(direction == run::PortDirection::Input);
    return (reason.empty() ? std::string() : reason + "\n") + res::kChooseThePorts;
}

}  // namespace kelvara::ui
