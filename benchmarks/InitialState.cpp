// The initial state: FillInitialParticles builds the grid in main memory and uploads
// it. Measured beside a plain memcpy of the same bytes between two arrays that are
// already in memory, and beside its writing and its upload alone (into memory already
// in place, from an array already written): the rest is the cost of fresh memory.
#include "Benchmarks.h"
#include "Cases.h"
#include "ParticleBuffers.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The arrays the cases copy and write, made once.
struct InitialStateArrays {
    std::size_t bytes = static_cast<std::size_t>(kStateBytes);
    std::unique_ptr<char[]> source{new (std::nothrow) char[bytes]};
    std::unique_ptr<char[]> target{new (std::nothrow) char[bytes]};
    std::unique_ptr<ParticleRecord[]> ready{new (std::nothrow) ParticleRecord[kNumVertices]};
};

}  // namespace

bool RegisterInitialState(const BenchmarkSettings& settings)
{
    const auto arrays = std::make_shared<InitialStateArrays>();
    if (!arrays->source || !arrays->target || !arrays->ready) {
        std::fprintf(stderr, "no memory for the arrays of the initial state\n");
        return false;
    }
    std::memset(arrays->source.get(), 1, arrays->bytes);
    std::memset(arrays->target.get(), 2, arrays->bytes);
    WriteInitialParticles(arrays->ready.get());

    const int repetitions = settings.repetitions;
    AddWallClockCase("initial-state/fill", repetitions, nullptr, [] {
        const bool filled = FillInitialParticles();
        glFinish();
        return filled && glGetError() == GL_NO_ERROR;
    });
    AddWallClockCase("initial-state/memcpy", repetitions, nullptr, [arrays] {
        std::memcpy(arrays->target.get(), arrays->source.get(), arrays->bytes);
        return true;
    });
    AddWallClockCase("initial-state/write", repetitions, nullptr, [arrays] {
        WriteInitialParticles(arrays->ready.get());
        return true;
    });
    AddWallClockCase("initial-state/upload", repetitions, nullptr, [arrays] {
        glBindBuffer(GL_ARRAY_BUFFER, vboIds[0]);
        glBufferData(GL_ARRAY_BUFFER, kStateBytes, arrays->ready.get(), GL_DYNAMIC_DRAW);
        glFinish();
        return glGetError() == GL_NO_ERROR;
    });
    return true;
}
