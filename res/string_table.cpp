/*
 * Holds the menu strings in a single table that stringTable() hands out by reference, so a change
 * made there shows in the next loadString().
 */
#include "res/string_table.h"

#include "res/resource.h"

namespace kelvara::res {

std::map<unsigned, std::string>& stringTable() {
    // Built on the first call and shared from then on.
    static std::map<unsigned, std::string> table{
        {IDS_ABOUTBOX, "&About Kelvara..."},  {IDS_MIDIPORTS, "MIDI &Ports..."},
        {IDS_MIDILOG, "MIDI &Log..."},        {IDS_SENDFILES, "&Send Program Files to Device..."},
        {IDS_VERIFY, "&Verify Each Program"}, {IDS_HELPMENU, "&Help\tF1"},
    };
    return table;
}

std::string loadString(unsigned id) {
    const auto& table = stringTable();
    const auto found = table.find(id);
    return found == table.end() ? std::string() : found->second;
}

}  // namespace kelvara::res
