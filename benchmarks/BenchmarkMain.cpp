// Skitterdrift's benchmarks: the frame pass and its cost over the particle count, the
// initial state, loading shader files, the peak memory through resets and the steps
// of start-up, each measured beside what bounds it on this machine.
//   skitterdrift_benchmarks                 full runs, as reported in the README
//   skitterdrift_benchmarks --quick         one round on small inputs, to see that it works
//   skitterdrift_benchmarks ... --only NAME one benchmark: frame-pass, cost-curve,
//                                           initial-state, loading, peak-memory or start-up
//   skitterdrift_benchmarks ... --json FILE also every figure, in JSON
// Needs a display: the person's own, or a virtual one from scripts/run-benchmarks.
#include "Benchmarks.h"
#include "ChildRuns.h"
#include "Measure.h"
#include "ParticleBuffers.h"
#include "Startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace {

const char kUsage[] =
    "usage: %s [--quick] [--json FILE] "
    "[--only frame-pass|cost-curve|initial-state|loading|peak-memory|start-up]\n";

// The child runs that the start-up and peak-memory benchmarks start; the last word is
// the results file.
int RunChildMode(int count, char** words)
{
    const std::string mode = count >= 2 ? words[0] : "";
    const std::string results = count >= 2 ? words[count - 1] : "";
    if (mode == "peak-memory" && count == 3)
        return RunPeakMemoryChild(std::atoi(words[1]), results);
    if (mode == "start-up" && count == 2)
        return RunStartupChild(results);
    if (mode == "first-fill" && count == 2)
        return RunFirstFillChild(results);
    std::fprintf(stderr, "unknown child run\n");
    return 2;
}

// This program's own path, for child runs, whatever the working directory becomes.
std::string OwnPath(const char* argv0)
{
    std::error_code error;
#if defined(__linux__)
    // Linux names the running program here, however it was started; elsewhere argv[0]
    // serves. (Windows must not look: under Wine this path leads to Wine's own loader.)
    const std::filesystem::path linuxSelf = std::filesystem::canonical("/proc/self/exe", error);
    if (!error)
        return linuxSelf.string();
#endif
    return std::filesystem::absolute(argv0, error).string();
}

const char* GlText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "(unknown)";
}

// Makes the window's context current and loads the entry points, as the program does,
// without its banner: the benchmark's output starts with its own lines.
bool StartBenchmarkContext(GLFWwindow* window)
{
    glfwMakeContextCurrent(window);
    const GLenum glewError = glewInit();
    const std::string missing = DescribeMissingFeatures(glewError, GLEW_VERSION_3_0,
                                                        GLEW_ARB_transform_feedback2,
                                                        reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (!missing.empty()) {
        std::printf("%s\n", missing.c_str());
        return false;
    }
    return true;
}

// GL_TIME_ELAPSED needs ARB_timer_query (core from OpenGL 3.3) and a counter with bits.
bool HasTimerQueries()
{
    if (!GLEW_VERSION_3_3 && !GLEW_ARB_timer_query)
        return false;
    GLint bits = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);
    return bits > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return RunChildMode(argc - 2, argv + 2);

    BenchmarkSettings settings;
    settings.executable = OwnPath(argv[0]);
    settings.projectShaderDir = PROJECT_SHADER_DIR;
    settings.minimalShaderDir = MINIMAL_SHADER_DIR;
    std::string only;
    std::string jsonPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            settings.rounds = 1;
            settings.framePassRounds = 1;
            settings.costCurveRounds = 1;
            settings.loadFileBytes = 1000000;
            settings.loadManyBlocks = 5000;
            settings.peakMemoryResets = 2;
            settings.peakMemoryRounds = 1;
            settings.startupRuns = 1;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--json") == 0 && i + 1 < argc) {
            // The benchmarks change the working directory; the file is named from here.
            jsonPath = std::filesystem::absolute(argv[++i]).string();
        } else {
            std::fprintf(stderr, kUsage, argv[0]);
            return 2;
        }
    }
    const char* const names[] = {"frame-pass", "cost-curve", "initial-state", "loading", "peak-memory", "start-up"};
    if (!only.empty() && std::find(std::begin(names), std::end(names), only) == std::end(names)) {
        std::fprintf(stderr, "%s: no benchmark is called \"%s\"; the benchmarks are", argv[0], only.c_str());
        for (const char* name : names)
            std::fprintf(stderr, " %s", name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const auto wanted = [&only](const char* name) { return only.empty() || only == name; };

    GLFWwindow* window = CreateMainWindow();
    if (window == nullptr)
        return 1;
    if (!StartBenchmarkContext(window)) {
        glfwTerminate();
        return 1;
    }
    const std::string renderer = GlText(GL_RENDERER);
    const std::string version = GlText(GL_VERSION);
    const unsigned cores = std::thread::hardware_concurrency();
    settings.hasTimerQueries = HasTimerQueries();
    std::printf("Renderer: %s\nOpenGL version: %s\nProcessor cores: %u\n", renderer.c_str(),
                version.c_str(), cores);
    std::printf(settings.hasTimerQueries
                    ? "GPU time: GL_TIME_ELAPSED timer queries, beside wall time with glFinish\n"
                    : "GPU time: not measured, the context has no timer queries "
                      "(ARB_timer_query, OpenGL 3.3); wall time with glFinish alone\n");
    std::fflush(stdout);
    SetupWindowState(window);
    SetupParticleBuffers();
    bool measured =
        (!wanted("frame-pass") || BenchmarkFramePass(window, settings)) &&
        (!wanted("cost-curve") || BenchmarkCostCurve(window, settings)) &&
        (!wanted("initial-state") || BenchmarkInitialState(settings)) &&
        (!wanted("loading") || BenchmarkLoading(settings)) &&
        (!wanted("peak-memory") || BenchmarkPeakMemory(settings)) &&
        (!wanted("start-up") || BenchmarkStartup(settings));
    glfwTerminate();
    if (!jsonPath.empty() && !WriteJsonReport(jsonPath, renderer, version, cores)) {
        std::fprintf(stderr, "cannot write %s\n", jsonPath.c_str());
        measured = false;
    }
    return measured ? 0 : 1;
}
