// Timing and reporting for the benchmarks.
#include "Measure.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// A figure as it was printed.
struct Figure {
    // Taken from currentSection at the moment the figure is printed.
    std::string section;
    std::string name;
    std::string unit;
    Spread spread;
    // PrintFigure leaves this false and the three fields after it at their defaults; the report
    // then writes null for them instead of those defaults.
    bool hasTarget = false;
    Bound bound = Bound::kAtMost;
    double target = 0.0;
    bool met = false;
};

// PrintFigure and PrintRatio append here and WriteJsonReport reads it without emptying it.
std::vector<Figure> figures;  // every figure printed, in order
// Empty until the first PrintSection, so a figure printed before that carries an empty section
// name.
std::string currentSection;   // the section the next figure belongs to

// A label indented under the figure above it, without its indent.
std::string Unindented(const std::string& label)
{
    // A label of spaces alone gives npos, which substr would reject by throwing, hence the test
    // below.
    const std::size_t start = label.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : label.substr(start);
}

// A NaN median fails every comparison here and so counts as missed.
bool MeetsTarget(double median, Bound bound, double target)
{
    switch (bound) {
    case Bound::kAtMost:
        return median <= target;
    case Bound::kAtLeast:
        return median >= target;
    case Bound::kWithin:
        // A target of 1.25 accepts medians from 0.8 to 1.25. The target has to be at least 1: with
        // 0.5 the median would need to be at most 0.5 and at least 2.
        return median <= target && median >= 1.0 / target;
    }
    return false;
}

std::string JsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, the bytes of UTF-8 text beyond ASCII are negative and would pass
        // the test for control characters below; as unsigned they are copied through unchanged.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// JSON has no infinity or NaN: a figure that is not a number is null.
std::string JsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

const char* BoundName(Bound bound)
{
    switch (bound) {
    case Bound::kAtMost:
        return "at most";
    case Bound::kAtLeast:
        return "at least";
    case Bound::kWithin:
        return "within";
    }
    return "";
}

}  // namespace

// Sorts its own copy, because callers such as MedianRatio still need the runs in round order to
// pair them. For 4, 1, 3, 2 the median is (2 + 3) / 2 = 2.5, with range 1 to 4.
Spread Summarise(std::vector<double> values)
{
    // front and back are undefined on an empty vector; an empty set gives a spread of zeros.
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    const double median = values.size() % 2 == 1
                              ? values[middle]
                              : (values[middle - 1] + values[middle]) / 2.0;
    return {median, values.front(), values.back()};
}

// The result is indexed by case, then by round, so equal positions in two cases' lists come from
// the same round. Ratios depends on that pairing.
std::vector<std::vector<double>> TakeTurns(int rounds, const std::vector<TimedCase>& cases)
{
    std::vector<std::vector<double>> seconds(cases.size());
    for (int round = 0; round < rounds; ++round) {
        // Three cases run as 0, 1, 2 in the first round and 2, 1, 0 in the second.
        for (std::size_t turn = 0; turn < cases.size(); ++turn) {
            // Every other round runs the cases backwards, so that a load that grows or
            // fades during a round weighs on the first and the last case alike.
            const std::size_t which = round % 2 == 0 ? turn : cases.size() - 1 - turn;
            // prepare may be left empty, and calling an empty std::function throws; run is called
            // without a test and must be set.
            if (cases[which].prepare)
                cases[which].prepare();
            const auto start = std::chrono::steady_clock::now();
            cases[which].run();
            const auto stop = std::chrono::steady_clock::now();
            seconds[which].push_back(std::chrono::duration<double>(stop - start).count());
        }
    }
    return seconds;
}

std::vector<double> Ratios(const std::vector<double>& numerator,
                           const std::vector<double>& denominator)
{
    std::vector<double> ratios;
    // Stops at the shorter list, leaving unpaired runs out.
    for (std::size_t i = 0; i < numerator.size() && i < denominator.size(); ++i)
        ratios.push_back(numerator[i] / denominator[i]);
    return ratios;
}

std::vector<double> Scaled(std::vector<double> values, double factor)
{
    for (double& value : values)
        value *= factor;
    return values;
}

std::vector<double> Inverted(std::vector<double> values, double factor)
{
    // Reverses the ranking: with factor 1000, 0.5 becomes 2000 and 2 becomes 500, so the shortest
    // time gives the highest rate.
    for (double& value : values)
        value = factor / value;
    return values;
}

Spread MedianRatio(const std::vector<double>& numerator, const std::vector<double>& denominator)
{
    Spread spread = Summarise(Ratios(numerator, denominator));
    // Replaces only the median and keeps the paired range. Runs of 1, 2, 3 over 2, 3, 1 have
    // ratios 0.5, 0.667 and 3, whose median is 0.667; the ratio of the medians is 2 / 2 = 1.
    spread.median = Summarise(numerator).median / Summarise(denominator).median;
    return spread;
}

void PrintSection(const std::string& section, const std::string& heading)
{
    currentSection = section;
    std::printf("\n%s\n", heading.c_str());
}

void PrintFigure(const std::string& label, const std::string& unit, const Spread& spread)
{
    std::printf("  %-36s %-6s %10.3f   (%.3f .. %.3f)\n", label.c_str(), unit.c_str(),
                spread.median, spread.low, spread.high);
    // The indent only lays out the console table, so the stored name drops it.
    figures.push_back(Figure{currentSection, Unindented(label), unit, spread});
}

void PrintRatio(const std::string& label, const Spread& spread, Bound bound, double target)
{
    // Decided once, so the console line and the JSON report give the same verdict.
    const bool met = MeetsTarget(spread.median, bound, target);
    char targetText[32];
    if (bound == Bound::kWithin)
        std::snprintf(targetText, sizeof(targetText), "%.2f .. %.2f", 1.0 / target, target);
    else
        std::snprintf(targetText, sizeof(targetText), "%s %.2f", bound == Bound::kAtMost ? "<=" : ">=",
                      target);
    std::printf("  %-36s %-6s %10.3f   (%.3f .. %.3f)   target %s: %s\n", label.c_str(), "ratio",
                spread.median, spread.low, spread.high, targetText, met ? "met" : "MISSED");
    figures.push_back(Figure{currentSection, Unindented(label), "ratio", spread, true, bound, target, met});
}

bool WriteJsonReport(const std::string& path, const std::string& renderer,
                     const std::string& version, unsigned cores)
{
    // Mode "w" empties an existing report at this path.
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    // JsonString adds the surrounding quotes itself, so the format leaves %s bare.
    std::fprintf(file, "{\n  \"renderer\": %s,\n  \"version\": %s,\n  \"cores\": %u,\n  \"figures\": [",
                 JsonString(renderer).c_str(), JsonString(version).c_str(), cores);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figure& figure = figures[i];
        // The comma goes before each figure but the first, since JSON allows none after the last.
        std::fprintf(file,
                     "%s\n    {\"section\": %s, \"name\": %s, \"unit\": %s, \"median\": %s, "
                     "\"low\": %s, \"high\": %s, \"target\": %s, \"bound\": %s, \"met\": %s}",
                     i == 0 ? "" : ",", JsonString(figure.section).c_str(),
                     JsonString(figure.name).c_str(), JsonString(figure.unit).c_str(),
                     JsonNumber(figure.spread.median).c_str(), JsonNumber(figure.spread.low).c_str(),
                     JsonNumber(figure.spread.high).c_str(),
                     figure.hasTarget ? JsonNumber(figure.target).c_str() : "null",
                     figure.hasTarget ? JsonString(BoundName(figure.bound)).c_str() : "null",
                     figure.hasTarget ? (figure.met ? "true" : "false") : "null");
    }
    std::fprintf(file, "\n  ]\n}\n");
    // fclose flushes what stdio still buffers, so a write that fails only then also makes the
    // result false.
    return std::fclose(file) == 0;
}
