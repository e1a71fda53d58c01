/*
 * Builds what a box about a refused port adds: advice naming the port selected for that direction,
 * and the MIDI layer's account of the failed open.
 */
#include "ui/open_failure_detail.h"

#include "platform/midi/selection/midi_ports.h"
#include "res/run_dialog_texts.h"

namespace kelvara::ui {

OpenFailureDetail openFailureDetail(exchange::PortDirection direction) {
    const bool input = direction == exchange::PortDirection::Input;
    const midi::PortSelection chosen = midi::effectiveSelection();
    return OpenFailureDetail{res::portOpenAdvice(input, input ? chosen.input : chosen.output),
                             midi::lastOpenFailure(input)};
}

}  // namespace kelvara::ui
