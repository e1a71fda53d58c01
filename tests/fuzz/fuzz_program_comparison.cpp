// Arbitrary pairs of an answer and a program file's bytes through the
// comparison that --compare and a send's read-back make: the difference it
// finds is the first one, what it names fits it, and its text is one line
// that a terminal shows as it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "device/gsp2101/gsp2101_model.h"
#include "exchange/program_comparison.h"

namespace {

void check(bool rule) {
    if (!rule) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first two bytes say where the answer ends and the file begins.
    const std::size_t split = std::min<std::size_t>((input[0] << 8 | input[1]), size - 2);
    const std::span<const unsigned char> device(input + 2, split);
    const std::span<const unsigned char> file(input + 2 + split, size - 2 - split);

    using kelvara::exchange::compareProgram;
    using What = kelvara::exchange::ProgramDifference::What;
    const auto& model = kelvara::device::gsp2101::model();
    check(!compareProgram(model, device, device));
    const auto difference = compareProgram(model, device, file);
    const bool same = std::equal(device.begin(), device.end(), file.begin(), file.end());
    check(difference.has_value() == !same);
    if (!difference) {
        return 0;
    }
    const std::size_t shorter = std::min(device.size(), file.size());
    check(difference->at <= shorter);
    check(std::equal(device.begin(), device.begin() + static_cast<std::ptrdiff_t>(difference->at),
                     file.begin()));
    check(difference->at == shorter || device[difference->at] != file[difference->at]);
    check(difference->deviceLength == device.size() && difference->fileLength == file.size());
    check(difference->what != What::Length || device.size() != file.size());
    check((difference->what == What::Name) == (difference->deviceName != difference->fileName));

    const std::string text = kelvara::exchange::describe(*difference);
    check(text.starts_with("at byte " + std::to_string(difference->at) + ": the "));
    for (const char c : text) {
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    return 0;
}
