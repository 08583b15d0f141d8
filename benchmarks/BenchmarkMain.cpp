// Skitterdrift's benchmarks on Google Benchmark: the frame pass and its cost over the
// particle count, the initial state, loading shader files, the peak memory through
// resets and the steps of start-up, each measured beside what bounds it on this machine.
//   skitterdrift_benchmarks                  every case, its repetitions in random order
//   skitterdrift_benchmarks --quick          two repetitions on small inputs, to see that it works
//   skitterdrift_benchmarks --only NAME      one group: frame-pass, cost-curve, initial-state,
//                                            loading, peak-memory or start-up
// and the library's flags (--help), such as --benchmark_filter=REGEX and
// --benchmark_out=FILE --benchmark_out_format=json. scripts/run-benchmarks turns that
// JSON into the figures and ratios of the report.
// Needs a display: the person's own, or a virtual one from scripts/run-benchmarks.
#include "Benchmarks.h"
#include "Cases.h"
#include "ParticleBuffers.h"
#include "Platform.h"
#include "Startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

const char* const kBenchmarkGroups[6] = {"frame-pass", "cost-curve",  "initial-state",
                                         "loading",    "peak-memory", "start-up"};

namespace {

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
// without its banner, which would stand among the library's output.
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

// Prints that what was asked for names no benchmark, with the names there are.
void SayNoSuchBenchmark(const char* program, const char* what, const std::string& name)
{
    std::fprintf(stderr, "%s: no benchmark %s \"%s\"; the benchmarks are", program, what, name.c_str());
    for (const char* group : kBenchmarkGroups)
        std::fprintf(stderr, " %s", group);
    std::fprintf(stderr, "\n");
}

// The arguments for the library: the program's name and defaults, the caller's flags,
// which override the defaults, then --only's filter. Takes --quick into settings. False,
// after saying so, when --only names no group.
bool LibraryArguments(int argc, char** argv, BenchmarkSettings& settings, std::vector<std::string>& words)
{
    words = {argv[0], "--benchmark_enable_random_interleaving=true"};
    std::string onlyFilter;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            settings.repetitions = 2;
            settings.frameRepetitions = 2;
            settings.loadFileBytes = 1000000;
            settings.loadManyBlocks = 5000;
            settings.peakMemoryResets = 2;
            settings.peakMemoryRepetitions = 2;
            settings.startupRepetitions = 2;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            const std::string only = argv[++i];
            if (std::find(std::begin(kBenchmarkGroups), std::end(kBenchmarkGroups), only) ==
                std::end(kBenchmarkGroups)) {
                SayNoSuchBenchmark(argv[0], "is called", only);
                return false;
            }
            onlyFilter = "--benchmark_filter=^" + only + "/";
        } else {
            words.push_back(argv[i]);
        }
    }
    if (!onlyFilter.empty())
        words.push_back(onlyFilter);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return RunChildMode(argc - 2, argv + 2);
    // The driver takes the memory for each pass from the allocator and frees it after;
    // glibc hands the top of its heap back to the system when that is freed, and how
    // much it hands back depends on what ran before, so that the same pass took from
    // none to 60,000 page faults (almost a quarter of a gigabyte) on llvmpipe depending
    // on the case before it. Set for the whole process, since once set glibc leaves its
    // thresholds where they are for good; the other cases here were measured to run
    // alike with it and without (docs/benchmarks.md). The child runs have the default
    // allocator, as the program does.
    KeepFreedMemory();

    BenchmarkSettings settings;
    settings.executable = OwnPath(argv[0]);
    settings.projectShaderDir = PROJECT_SHADER_DIR;
    settings.minimalShaderDir = MINIMAL_SHADER_DIR;
    std::vector<std::string> words;
    if (!LibraryArguments(argc, argv, settings, words))
        return 2;
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(&word[0]);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 2;

    GLFWwindow* window = CreateMainWindow();
    if (window == nullptr)
        return 1;
    if (!StartBenchmarkContext(window)) {
        glfwTerminate();
        return 1;
    }
    settings.hasTimerQueries = HasTimerQueries();
    benchmark::AddCustomContext("renderer", GlText(GL_RENDERER));
    benchmark::AddCustomContext("opengl_version", GlText(GL_VERSION));
    benchmark::AddCustomContext("gpu_time", settings.hasTimerQueries ? "GL_TIME_ELAPSED timer queries" : "none");
    SetupWindowState(window);
    SetupParticleBuffers();
    const bool registered =
        RegisterFramePasses(window, settings) && RegisterInitialState(settings) && RegisterLoading(settings);
    RegisterPeakMemory(settings);
    RegisterStartup(settings);
    const std::size_t ran = registered ? benchmark::RunSpecifiedBenchmarks() : 0;
    // The cases hold the OpenGL objects they use, which must go before the context.
    benchmark::ClearRegisteredBenchmarks();
    benchmark::Shutdown();
    glfwTerminate();
    if (!registered)
        return 1;
    if (ran == 0) {
        SayNoSuchBenchmark(argv[0], "matches", benchmark::GetBenchmarkFilter());
        return 2;
    }
    return AnyCaseFailed() ? 1 : 0;
}
