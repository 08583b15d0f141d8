// The initial state: FillInitialParticles builds the grid in main memory and uploads
// it. Measured beside a plain memcpy of the same bytes between two arrays that are
// already in memory, and beside its writing and its upload alone (into memory already
// in place, from an array already written): the rest is the cost of fresh memory.
#include "Benchmarks.h"
#include "Measure.h"
#include "ParticleBuffers.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

bool BenchmarkInitialState(const BenchmarkSettings& settings)
{
    const std::size_t bytes = static_cast<std::size_t>(kStateBytes);
    std::unique_ptr<char[]> source(new (std::nothrow) char[bytes]);
    std::unique_ptr<char[]> target(new (std::nothrow) char[bytes]);
    std::unique_ptr<ParticleRecord[]> ready(new (std::nothrow) ParticleRecord[kNumVertices]);
    if (!source || !target || !ready)
        return false;
    std::memset(source.get(), 1, bytes);
    std::memset(target.get(), 2, bytes);
    WriteInitialParticles(ready.get());

    bool filled = true;
    const std::vector<TimedCase> cases = {
        {nullptr,
         [&filled] {
             filled = FillInitialParticles() && filled;
             glFinish();
         }},
        {nullptr, [&] { std::memcpy(target.get(), source.get(), bytes); }},
        {nullptr, [&ready] { WriteInitialParticles(ready.get()); }},
        {nullptr,
         [&ready] {
             glBindBuffer(GL_ARRAY_BUFFER, vboIds[0]);
             glBufferData(GL_ARRAY_BUFFER, kStateBytes, ready.get(), GL_DYNAMIC_DRAW);
             glFinish();
         }},
    };
    TakeTurns(1, cases);
    const auto seconds = TakeTurns(settings.rounds, cases);
    if (!filled || glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "the initial state could not be uploaded\n");
        return false;
    }

    PrintSection("initial-state", "Initial state: " + std::to_string(bytes) + " bytes; rounds: " +
                 std::to_string(settings.rounds));
    PrintFigure("FillInitialParticles", "ms", Summarise(Scaled(seconds[0], 1e3)));
    PrintFigure("memcpy of the same bytes", "ms", Summarise(Scaled(seconds[1], 1e3)));
    PrintFigure("  its writing, into memory in place", "ms", Summarise(Scaled(seconds[2], 1e3)));
    PrintFigure("  its upload, glBufferData", "ms", Summarise(Scaled(seconds[3], 1e3)));
    PrintRatio("FillInitialParticles/memcpy", Summarise(Ratios(seconds[0], seconds[1])),
               Bound::kAtMost, 3.0);
    return true;
}
