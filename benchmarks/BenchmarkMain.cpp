// Skitterdrift's benchmarks: the frame pass, the initial state, loading shader files and
// the peak memory through resets, each measured beside what bounds it on this machine.
//   skitterdrift_benchmarks                 full runs, as reported in the README
//   skitterdrift_benchmarks --quick         one round on small inputs, to see that it works
//   skitterdrift_benchmarks ... --only NAME one benchmark: frame-pass, initial-state,
//                                           loading or peak-memory
// Needs an X display; scripts/run-benchmarks gives it a virtual one.
#include "Benchmarks.h"
#include "ParticleBuffers.h"
#include "Startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory-child") == 0)
        return RunPeakMemoryChild(std::atoi(argv[2]));

    BenchmarkSettings settings;
    settings.projectShaderDir = PROJECT_SHADER_DIR;
    settings.minimalShaderDir = MINIMAL_SHADER_DIR;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            settings.rounds = 1;
            settings.framePassRounds = 1;
            settings.loadFileBytes = 1000000;
            settings.loadManyBlocks = 5000;
            settings.peakMemoryResets = 2;
            settings.peakMemoryRounds = 1;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--only frame-pass|initial-state|loading|peak-memory]\n",
                         argv[0]);
            return 2;
        }
    }
    const auto wanted = [&only](const char* name) { return only.empty() || only == name; };

    GLFWwindow* window = CreateMainWindow();
    if (window == nullptr)
        return 1;
    if (!StartOpenGL(window)) {
        glfwTerminate();
        return 1;
    }
    SetupWindowState(window);
    SetupParticleBuffers();
    const bool measured =
        (!wanted("frame-pass") || BenchmarkFramePass(window, settings)) &&
        (!wanted("initial-state") || BenchmarkInitialState(settings)) &&
        (!wanted("loading") || BenchmarkLoading(settings)) &&
        (!wanted("peak-memory") || BenchmarkPeakMemory("/proc/self/exe", settings));
    glfwTerminate();
    return measured ? 0 : 1;
}
