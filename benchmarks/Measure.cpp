// Timing and reporting for the benchmarks.
#include "Measure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

Spread Summarise(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    const double median = values.size() % 2 == 1
                              ? values[middle]
                              : (values[middle - 1] + values[middle]) / 2.0;
    return {median, values.front(), values.back()};
}

std::vector<std::vector<double>> TakeTurns(int rounds, const std::vector<TimedCase>& cases)
{
    std::vector<std::vector<double>> seconds(cases.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < cases.size(); ++turn) {
            // Every other round runs the cases backwards, so that a load that grows or
            // fades during a round weighs on the first and the last case alike.
            const std::size_t which = round % 2 == 0 ? turn : cases.size() - 1 - turn;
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

void PrintSection(const std::string& heading)
{
    std::printf("\n%s\n", heading.c_str());
}

void PrintFigure(const std::string& label, const std::string& unit, const Spread& spread)
{
    std::printf("  %-36s %-6s %10.3f   (%.3f .. %.3f)\n", label.c_str(), unit.c_str(),
                spread.median, spread.low, spread.high);
}

void PrintRatio(const std::string& label, const Spread& spread, Bound bound, double target)
{
    const bool met = bound == Bound::kAtMost ? spread.median <= target : spread.median >= target;
    std::printf("  %-36s %-6s %10.3f   (%.3f .. %.3f)   target %s %.2f: %s\n", label.c_str(),
                "ratio", spread.median, spread.low, spread.high,
                bound == Bound::kAtMost ? "<=" : ">=", target, met ? "met" : "MISSED");
}
