// How every case is run.
#include "Cases.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Nothing sets this back to false, so one failed case still counts after later cases succeed.
bool anyCaseFailed = false;  // set by FailCase

// Needs at least one value, since the iterator is dereferenced unchecked; the same holds for
// Highest.
double Lowest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

double Highest(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

}  // namespace

benchmark::internal::Benchmark* AddCase(const std::string& name, int repetitions,
                                        std::function<void(benchmark::State&)> run)
{
    // Fixing the iterations at 1 keeps the library from choosing its own count, so with 11
    // repetitions the aggregates cover 11 single runs.
    return benchmark::RegisterBenchmark(name.c_str(), std::move(run))
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ComputeStatistics("min", Lowest)
        ->ComputeStatistics("max", Highest)
        ->DisplayAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

benchmark::internal::Benchmark* AddWallClockCase(const std::string& name, int repetitions,
                                                 std::function<void()> prepare,
                                                 std::function<bool()> pass,
                                                 std::int64_t bytes)
{
    // Shared by the repetitions, which call the same stored function, so only the first one warms
    // up: 11 repetitions make 12 calls of pass.
    auto warmed = std::make_shared<bool>(false);
    return AddCase(name, repetitions,
                   [name, warmed, prepare = std::move(prepare), pass = std::move(pass), bytes](benchmark::State& state) {
                       bool passed = true;
                       if (!*warmed) {
                           // An empty std::function throws when called, and AddCopyCase hands in
                           // nullptr.
                           if (prepare)
                               prepare();
                           passed = pass();
                           *warmed = true;
                       }
                       for (auto _ : state) {
                           if (prepare) {
                               state.PauseTiming();
                               prepare();
                               state.ResumeTiming();
                           }
                           // The call stands left of && so that the timed pass runs even after a
                           // failed warm-up, whose failure still sticks.
                           passed = pass() && passed;
                       }
                       if (!passed)
                           FailCase(state, name + ": the measured call failed");
                       else if (bytes > 0)
                           state.SetBytesProcessed(state.iterations() * bytes);
                   })
        ->UseRealTime();
}

// SkipWithError does not leave the calling function, so a caller with more to do must return by
// itself, as AddFrameCase does.
void FailCase(benchmark::State& state, const std::string& why)
{
    anyCaseFailed = true;
    state.SkipWithError(why.c_str());
}

bool AnyCaseFailed()
{
    return anyCaseFailed;
}
