/*
 * Carries the port selection between the settings file and the MIDI layer: a new choice is written
 * and applied in one call, and a start reads it back and applies it.
 */
#include "ui/port_memory.h"

#include "platform/midi/selection/midi_ports.h"
#include "ui/settings_file.h"

namespace kelvara::ui {
namespace {

constexpr char kDriver[] = "Ports/driver";
constexpr char kInput[] = "Ports/input";
constexpr char kOutput[] = "Ports/output";

}  // namespace

std::optional<midi::PortSelection> rememberedPortSelection() {
    const QSettings store = settingsFile();
    // The driver key stands for all three, which are written together. An input or output missing
    // beside it reads as an empty name.
    if (!store.contains(kDriver))
        return std::nullopt;
    return midi::PortSelection{store.value(kDriver).toString().toStdString(),
                               store.value(kInput).toString().toStdString(),
                               store.value(kOutput).toString().toStdString()};
}

void rememberPortSelection(const midi::PortSelection& selection) {
    QSettings store = settingsFile();
    store.setValue(kDriver, QString::fromStdString(selection.driver));
    store.setValue(kInput, QString::fromStdString(selection.input));
    store.setValue(kOutput, QString::fromStdString(selection.output));
    keepSettings(store);
    midi::setPortSelection(selection);
}

void useRememberedPortSelection() {
    // With nothing kept, the MIDI layer's selection stays as it is.
    if (const auto selection = rememberedPortSelection())
        midi::setPortSelection(*selection);
}

}  // namespace kelvara::ui
