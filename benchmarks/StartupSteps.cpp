// Start-up: how long each step of the program's start-up takes, up to its first frame
// on the screen. Every run is a child process, so that each meets a process as fresh
// as the program's own: no driver code built, no memory touched yet.
#include "Animation.h"
#include "Benchmarks.h"
#include "ChildRuns.h"
#include "Measure.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"
#include "Startup.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ratio>
#include <system_error>

namespace {

// The steps a start-up child times, in order, as it writes them.
const char* const kStartupSteps[] = {
    "window creation",               // glfwInit and the window with its context
    "OpenGL start and window state",  // context current, GLEW, banner, callbacks, fixed state
    "SetupParticleBuffers",          // its first FillInitialParticles included
    "SetupParticleProgram",
    "first frame presented",
};
const std::size_t kStepCount = sizeof(kStartupSteps) / sizeof(kStartupSteps[0]);
const std::size_t kBuffersStep = 2;  // the step that holds the first fill

// Milliseconds between the laps of a stopwatch.
class Stopwatch {
public:
    double LapMs()
    {
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        return ms;
    }

private:
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

}  // namespace

// The driver may defer work until it is needed; glFinish after each step charges the
// step with what it queued, where the program would pay it in its first frame.
int RunStartupChild(const std::string& resultsPath)
{
    Stopwatch stopwatch;
    std::vector<double> ms;
    GLFWwindow* window = CreateMainWindow();
    if (window == nullptr)
        return 1;
    ms.push_back(stopwatch.LapMs());
    if (!StartOpenGL(window))
        return 1;
    SetupWindowState(window);
    glFinish();
    ms.push_back(stopwatch.LapMs());
    SetupParticleBuffers();
    glFinish();
    ms.push_back(stopwatch.LapMs());
    SetupParticleProgram();
    glFinish();
    ms.push_back(stopwatch.LapMs());
    RenderFrame();
    glfwSwapBuffers(window);
    glFinish();
    ms.push_back(stopwatch.LapMs());
    const bool clean = glGetError() == GL_NO_ERROR;
    glfwTerminate();
    return clean && WriteChildFigures(resultsPath, ms) ? 0 : 1;
}

// SetupParticleBuffers makes the buffers and fills buffer 0 in one call; here buffer 0
// is made alone, so that the first fill of a process can be timed by itself.
int RunFirstFillChild(const std::string& resultsPath)
{
    GLFWwindow* window = CreateMainWindow();
    if (window == nullptr || !StartOpenGL(window))
        return 1;
    SetupWindowState(window);
    glGenBuffers(2, vboIds);
    glFinish();
    Stopwatch stopwatch;
    const bool filled = FillInitialParticles();
    glFinish();
    const double ms = stopwatch.LapMs();
    const bool clean = filled && glGetError() == GL_NO_ERROR;
    glfwTerminate();
    return clean && WriteChildFigures(resultsPath, {ms}) ? 0 : 1;
}

bool BenchmarkStartup(const BenchmarkSettings& settings)
{
    std::error_code error;
    std::filesystem::current_path(settings.projectShaderDir, error);
    if (error)
        return false;
    std::vector<std::vector<double>> steps(kStepCount);
    std::vector<double> totals;
    std::vector<double> firstFills;
    for (int run = 0; run < settings.startupRuns; ++run) {
        const std::vector<double> ms = RunChild(settings.executable, {"start-up"});
        const std::vector<double> fill = RunChild(settings.executable, {"first-fill"});
        if (ms.size() != kStepCount || fill.size() != 1) {
            std::fprintf(stderr, "a start-up run failed\n");
            return false;
        }
        double total = 0.0;
        for (std::size_t step = 0; step < kStepCount; ++step) {
            steps[step].push_back(ms[step]);
            total += ms[step];
        }
        totals.push_back(total);
        firstFills.push_back(fill[0]);
    }

    PrintSection("start-up", "Start-up: each step in a fresh process, with glFinish after it; " +
                                 std::to_string(settings.startupRuns) + " runs each");
    for (std::size_t step = 0; step < kStepCount; ++step) {
        PrintFigure(kStartupSteps[step], "ms", Summarise(steps[step]));
        if (step == kBuffersStep)
            PrintFigure("  first FillInitialParticles", "ms", Summarise(firstFills));
    }
    PrintFigure("window creation to first frame", "ms", Summarise(totals));
    return true;
}
