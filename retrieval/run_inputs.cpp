/*
 * Moves one field between its text and its member of RunInputs, in both directions, through the
 * member pointers in the field's row, so that one pair of functions serves numbers and texts
 * alike.
 */
#include "retrieval/run_inputs.h"

#include "platform/framework/core/number_exchange.h"

namespace kelvara::retrieval {

std::optional<std::string> storeField(RunInputs& inputs, const RunField& field,
                                      std::string_view typed) {
    // The text pointer alone decides the kind: a row that has it is never parsed or judged.
    if (field.text != nullptr) {
        inputs.*field.text = std::string(typed);
        return std::nullopt;
    }
    const std::optional<std::uint32_t> value = framework::parseNumberField(typed);
    if (!value) {
        return std::string(framework::kPositiveIntegerPrompt);
    }
    inputs.*field.number = *value;
    if (*value < field.range.min || *value > field.range.max) {
        return framework::rangePrompt(field.range.min, field.range.max);
    }
    return std::nullopt;
}

std::string fieldText(const RunInputs& inputs, const RunField& field) {
    return field.text != nullptr ? inputs.*field.text : std::to_string(inputs.*field.number);
}

}  // namespace kelvara::retrieval
