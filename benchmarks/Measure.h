// Timing and reporting for the benchmarks: cases run in turns, round after round, so
// that a change in the machine's load hits them all alike; every figure is a median
// with the lowest and highest value beside it. Every figure printed is also kept, for
// the report in JSON.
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

// Each value v replaced by factor / v: seconds into a rate.
std::vector<double> Inverted(std::vector<double> values, double factor);

// The ratio of the medians of two sets of runs, with the range of their ratios run by
// run: where single runs swing widely, the medians compare better than any one pair.
Spread MedianRatio(const std::vector<double>& numerator, const std::vector<double>& denominator);

// Starts a section of figures: section names it in the JSON report, heading is printed.
void PrintSection(const std::string& section, const std::string& heading);

// A figure line: "  label  unit  median  (low .. high)".
void PrintFigure(const std::string& label, const std::string& unit, const Spread& spread);

// A ratio with its target: met when the median is at most the target, at least the
// target, or within a factor of target of 1 either way.
enum class Bound { kAtMost, kAtLeast, kWithin };
void PrintRatio(const std::string& label, const Spread& spread, Bound bound, double target);

// Writes every figure printed so far as JSON: an object with the renderer, the OpenGL
// version, the processor cores and the list of figures. False when it cannot write.
bool WriteJsonReport(const std::string& path, const std::string& renderer,
                     const std::string& version, unsigned cores);
