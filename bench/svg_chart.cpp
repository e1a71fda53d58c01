/*
 * Draws a Timeline as two stacked bar plots in one SVG string, with one slot per program shared by
 * both. The programs are scanned for their extremes first, because each Panel's range has to be
 * fixed, and rounded to whole tick steps, before anything can be placed. Elements then go into one
 * Svg buffer in painting order, where later ones cover earlier ones: background, titles and
 * legend, then axes, then bars, so the grid lines stay behind the bars. With no programs the
 * result is still a valid chart with empty axes.
 */
#include "bench/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace kelvara::bench {
namespace {

// Both panels share this horizontal layout: tick labels and the rotated caption use the 80 units
// on the left, which leaves 1200 - 80 - 30 = 1090 for the bars.
constexpr double kWidth = 1200;
constexpr double kLeft = 80;
constexpr double kRight = 30;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr const char* kProgramColour = "#1f5fa8";
constexpr const char* kWireColour = "#a9a9a9";
constexpr const char* kBeyondColour = "#d9822b";

// Works in a single pass, so the ampersands it inserts are not escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A step of 1, 2 or 5 times a power of ten that cuts `span` into at most
// about `parts` pieces.
double niceStep(double span, int parts) {
    // log10 has no finite result for zero or less, so such a span gets a step of 1.
    if (span <= 0)
        return 1;
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // The smallest factor that reaches raw wins: a span of 850 in 6 parts gives raw 141.7 and
    // power 100, so 1 is too small and 2 gives a step of 200.
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10 * power;
}

struct Panel {
    double top = 0;
    double height = 0;
    double low = 0;   // value at the bottom of the plot
    double high = 0;  // value at the top

    // SVG's y grows downwards, so high maps to top and low to top + height. The two must differ,
    // or this divides by zero.
    double y(double value) const { return top + height * (high - value) / (high - low); }
};

// Collects elements in call order. Only text content is escaped; colours, anchors and weights go
// in as they stand and must be plain literals.
class Svg {
  public:
    void rect(double x, double y, double w, double h, const char* fill) {
        // A negative height is invalid in SVG, so it is drawn as zero.
        out_ << "<rect x=\"" << number(x) << "\" y=\"" << number(y) << "\" width=\"" << number(w)
             << "\" height=\"" << number(std::max(h, 0.0)) << "\" fill=\"" << fill << "\"/>\n";
    }
    void line(double x1, double y1, double x2, double y2, const char* stroke, double width = 1) {
        out_ << "<line x1=\"" << number(x1) << "\" y1=\"" << number(y1) << "\" x2=\"" << number(x2)
             << "\" y2=\"" << number(y2) << "\" stroke=\"" << stroke << "\" stroke-width=\""
             << number(width) << "\"/>\n";
    }
    void text(double x, double y, const std::string& content, int size = 12,
              const char* anchor = "start", const char* weight = "normal") {
        out_ << "<text x=\"" << number(x) << "\" y=\"" << number(y) << "\" font-size=\"" << size
             << "\" text-anchor=\"" << anchor << "\" font-weight=\"" << weight << "\">"
             << escaped(content) << "</text>\n";
    }
    void verticalText(double x, double y, const std::string& content) {
        // Turning the text about its own anchor point keeps it centred on (x, y); it reads from
        // bottom to top.
        out_ << "<text x=\"" << number(x) << "\" y=\"" << number(y)
             << "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 " << number(x)
             << ' ' << number(y) << ")\">" << escaped(content) << "</text>\n";
    }
    std::string str() const { return out_.str(); }

  private:
    std::ostringstream out_;
};

void axes(Svg& svg, const Panel& panel, const std::string& label) {
    const double step = niceStep(panel.high - panel.low, 6);
    // Starts at the first multiple of step inside the range. Repeated addition gathers rounding
    // error, so a thousandth of a step is allowed for at the top tick and in spotting the zero
    // line, which is drawn darker.
    for (double v = std::ceil(panel.low / step) * step; v <= panel.high + step / 1000; v += step) {
        const double y = panel.y(v);
        svg.line(kLeft, y, kLeft + kPlotWidth, y,
                 std::abs(v) < step / 1000 ? "#555555" : "#e4e4e4");
        char tick[32];
        // One decimal is enough below 1: both panels span more than 1 ms, so with 6 parts the step
        // is at least 0.2.
        std::snprintf(tick, sizeof tick, step >= 1 ? "%.0f" : "%.1f", v);
        svg.text(kLeft - 6, y + 4, tick, 11, "end");
    }
    svg.line(kLeft, panel.top, kLeft, panel.top + panel.height, "#555555");
    svg.verticalText(22, panel.top + panel.height / 2, label);
}

}  // namespace

std::string timePerProgramSvg(const Timeline& timeline, const std::string& title,
                              const std::string& subtitle) {
    const auto& programs = timeline.programs;
    // At least 1, so that a run without programs does not divide by zero.
    const std::size_t count = std::max<std::size_t>(programs.size(), 1);
    const double slot = kPlotWidth / static_cast<double>(count);

    // These starting values keep zero inside both ranges and make each range at least 1 ms high,
    // which Panel::y relies on.
    double highest = 1;
    double beyondLow = 0;
    double beyondHigh = 1;
    for (const ProgramTiming& p : programs) {
        highest = std::max({highest, p.seconds() * 1000, wireSeconds(p.wire.total()) * 1000});
        beyondLow = std::min(beyondLow, p.beyondWire() * 1000);
        beyondHigh = std::max(beyondHigh, p.beyondWire() * 1000);
    }
    const double mainStep = niceStep(highest, 6);
    const double beyondStep = niceStep(beyondHigh - beyondLow, 4);
    // The 5% headroom is rounded up to a whole step: a highest value of 850 has step 200, and
    // 892.5 becomes a top of 1000.
    const Panel main{70, 330, 0, std::ceil(highest * 1.05 / mainStep) * mainStep};
    // The low end is rounded down, since a program can come out below its computed wire time.
    const Panel beyond{460, 150, std::floor(beyondLow / beyondStep) * beyondStep,
                       std::ceil(beyondHigh * 1.05 / beyondStep) * beyondStep};
    const double height = beyond.top + beyond.height + 50;

    Svg svg;
    svg.rect(0, 0, kWidth, height, "#ffffff");
    svg.text(kLeft, 24, title, 16, "start", "bold");
    svg.text(kLeft, 44, subtitle, 12);

    // Legend, top right.
    const double legendX = kWidth - kRight - 330;
    svg.rect(legendX, 52, 12, 10, kProgramColour);
    svg.text(legendX + 16, 61, "time per program", 11);
    svg.rect(legendX + 120, 52, 12, 10, kWireColour);
    // The rate is fixed text, not read from wireSeconds, so the two have to be kept in agreement
    // by hand.
    svg.text(legendX + 136, 61, "its wire time (bytes / 3,125 per s)", 11);

    axes(svg, main, "ms per program");
    axes(svg, beyond, "ms beyond the wire");
    svg.text(kLeft + 4, beyond.top - 8, "time per program beyond its wire time", 12, "start",
             "bold");

    // Two bars of 0.42 after a margin of 0.08 fill a slot up to 0.92. The 0.5 minimum keeps bars
    // visible when slots get very narrow, at the price of overlap.
    const double barWidth = std::max(slot * 0.42, 0.5);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const ProgramTiming& p = programs[i];
        const double x = kLeft + slot * static_cast<double>(i) + slot * 0.08;
        const double took = p.seconds() * 1000;
        const double wire = wireSeconds(p.wire.total()) * 1000;
        svg.rect(x, main.y(took), barWidth, main.y(0) - main.y(took), kProgramColour);
        svg.rect(x + barWidth, main.y(wire), barWidth, main.y(0) - main.y(wire), kWireColour);
        const double over = p.beyondWire() * 1000;
        // A rect grows downwards from its top edge: a positive value starts at its own height and
        // ends at the zero line, a negative one starts at the zero line and hangs below it.
        const double top = beyond.y(std::max(over, 0.0));
        svg.rect(x, top, barWidth * 2, std::abs(beyond.y(over) - beyond.y(0)), kBeyondColour);
    }

    // Program numbers under both panels: at most about 20 labels.
    const std::size_t every = std::max<std::size_t>(
        1, static_cast<std::size_t>(niceStep(static_cast<double>(count), 20)));
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const int n = programs[i].number;
        // Labels go by program number, not index, and the first program has one regardless. With
        // 128 programs the step is 10; with 10 it is 0.5, which truncates to 0 and is raised to 1.
        if (i != 0 && n % static_cast<int>(every) != 0)
            continue;
        const double x = kLeft + slot * (static_cast<double>(i) + 0.5);
        for (const Panel* panel : {&main, &beyond}) {
            const double bottom = panel->top + panel->height;
            svg.line(x, bottom, x, bottom + 4, "#555555");
            svg.text(x, bottom + 16, std::to_string(n), 10, "middle");
        }
    }
    svg.text(kLeft + kPlotWidth / 2, height - 12, "program number", 12, "middle");

    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
        << height << "\" viewBox=\"0 0 " << kWidth << ' ' << height
        << "\" font-family=\"sans-serif\">\n"
        << svg.str() << "</svg>\n";
    return out.str();
}

}  // namespace kelvara::bench
