#include "ui/open_failure_detail.h"

#include "platform/midi/midi_ports.h"
#include "res/run_dialog_texts.h"
#include "retrieval/run_texts.h"

namespace kelvara::ui {

std::optional<OpenFailureDetail> openFailureDetail(const std::string& boxText) {
    namespace texts = retrieval::texts;
    const bool input = boxText == texts::kInputOpenFailed;
    if (!input && boxText != texts::kOutputOpenFailed)
        return std::nullopt;
    const midi::PortSelection chosen = midi::effectiveSelection();
    return OpenFailureDetail{res::portOpenAdvice(input, input ? chosen.input : chosen.output),
                             midi::lastOpenFailure(input)};
}

}  // namespace kelvara::ui
