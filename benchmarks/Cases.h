// How every case is run: a repetition is one timed run, reported to Google Benchmark
// with the median, the lowest and the highest run of its repetitions as aggregates.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

// Registers a case of repetitions runs of one iteration each; the console shows its
// aggregates, the JSON output every run as well.
benchmark::internal::Benchmark* AddCase(const std::string& name, int repetitions,
                                        std::function<void(benchmark::State&)> run);

// A case timed by the wall clock: prepare, where given, runs untimed before each run
// of pass, and the first run of all, where pages come into memory and caches fill, is
// not timed. The case fails when pass returns false. Where bytes is given, the case
// reports that many bytes processed a run ("bytes_per_second").
benchmark::internal::Benchmark* AddWallClockCase(const std::string& name, int repetitions,
                                                 std::function<void()> prepare,
                                                 std::function<bool()> pass,
                                                 std::int64_t bytes = 0);

// Ends the case with an error that the output names; the program then exits with 1.
void FailCase(benchmark::State& state, const std::string& why);

// Whether any case has failed.
bool AnyCaseFailed();
