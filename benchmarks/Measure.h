// Timing and reporting for the benchmarks: cases run in turns, round after round, so
// that a change in the machine's load hits them all alike; every figure is a median
// with the lowest and highest value beside it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The median of a set of measurements, and their range.
struct Spread {
    double median = 0.0;
    double low = 0.0;
    double high = 0.0;
};

Spread Summarise(std::vector<double> values);

// One thing to time: prepare runs untimed before each timed run.
struct TimedCase {
    std::function<void()> prepare;
    std::function<void()> run;
};

// Runs every case once per round, in order and backwards in turn; the seconds of each
// run, by case.
std::vector<std::vector<double>> TakeTurns(int rounds, const std::vector<TimedCase>& cases);

// Element by element: numerator[i] / denominator[i].
std::vector<double> Ratios(const std::vector<double>& numerator,
                           const std::vector<double>& denominator);

// Each value scaled by factor.
std::vector<double> Scaled(std::vector<double> values, double factor);

// The heading of a section of figures.
void PrintSection(const std::string& heading);

// A figure line: "  label  unit  median  (low .. high)".
void PrintFigure(const std::string& label, const std::string& unit, const Spread& spread);

// A ratio with its target: met when the median is at most (or at least) the target.
enum class Bound { kAtMost, kAtLeast };
void PrintRatio(const std::string& label, const Spread& spread, Bound bound, double target);
