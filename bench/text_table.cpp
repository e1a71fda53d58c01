/*
 * Stores rows as given and does the layout only in str(), since a column's width depends on its
 * heading and all its cells. Widths count bytes, so text outside ASCII may not line up.
 */
#include "bench/text_table.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace kelvara::bench {

Table::Table(std::vector<std::string> headings) : headings_(std::move(headings)) {}

void Table::row(std::string measure, std::vector<std::string> cells) {
    rows_.push_back({std::move(measure), std::move(cells)});
}

void Table::gap() {
    rows_.push_back({});
}

std::string Table::str() const {
    std::size_t first = 0;
    for (const auto& r : rows_) first = std::max(first, r.measure.size());
    std::vector<std::size_t> widths;
    for (const auto& h : headings_) widths.push_back(h.size());
    for (const auto& r : rows_) {
        // Cells beyond the last heading are neither measured nor printed.
        for (std::size_t i = 0; i < r.cells.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], r.cells[i].size());
        }
    }
    std::ostringstream out;
    auto line = [&](const std::string& measure, const std::vector<std::string>& cells) {
        // The unsigned subtractions here cannot wrap, because the widths already cover each string
        // printed.
        out << measure << std::string(first - measure.size(), ' ');
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const std::string cell = i < cells.size() ? cells[i] : "";
            out << "  " << std::string(widths[i] - cell.size(), ' ') << cell;
        }
        out << '\n';
    };
    line("", headings_);
    for (const auto& r : rows_) {
        // A gap is stored as a wholly empty row.
        if (r.measure.empty() && r.cells.empty()) {
            out << '\n';
        } else {
            line(r.measure, r.cells);
        }
    }
    return out.str();
}

}  // namespace kelvara::bench
