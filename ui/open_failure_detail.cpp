#include "ui/open_failure_detail.h"

#include "platform/midi/midi_ports.h"
#include "res/run_dialog_texts.h"
#include "retrieval/run_texts.h"

namespace kelvara::ui {

std::string openFailureDetail(const std::string& boxText) {
    namespace texts = retrieval::texts;
    const bool input = boxText == texts::kInputOpenFailed;
    if (!input && boxText != texts::kOutputOpenFailed)
        return {};
    const std::string reason = midi::lastOpenFailure(input);
    return (reason.empty() ? std::string() : reason + "\n") + res::kChooseThePorts;
}

}  // namespace kelvara::ui
