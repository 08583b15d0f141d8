// Start-up: how long each step of the program's start-up takes, up to its first frame
// on the screen. Every run is a child process, so that each meets a process as fresh
// as the program's own: no driver code built, no memory touched yet.
#include "Animation.h"
#include "Benchmarks.h"
#include "Cases.h"
#include "ChildRuns.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"
#include "Startup.h"

#include <chrono>
#include <cstdio>
#include <ratio>

namespace {

// The steps a start-up child times, in order, as it writes them: the names of their
// counters, in milliseconds.
const char* const kStartupSteps[] = {
    "window_ms",       // glfwInit and the window with its context
    "opengl_ms",       // context current, GLEW, banner, callbacks, fixed state
    "buffers_ms",      // SetupParticleBuffers, its first FillInitialParticles included
    "program_ms",      // SetupParticleProgram
    "first_frame_ms",  // the first frame, presented
};
const std::size_t kStepCount = sizeof(kStartupSteps) / sizeof(kStartupSteps[0]);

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

// A repetition is a start-up child and a first-fill child; its time is the start-up's,
// from window creation to the first frame.
void RegisterStartup(const BenchmarkSettings& settings)
{
    AddCase("start-up/steps", settings.startupRepetitions, [settings](benchmark::State& state) {
        for (auto _ : state) {
            const std::vector<double> ms = RunChild(settings.executable, settings.projectShaderDir, {"start-up"});
            const std::vector<double> fill =
                RunChild(settings.executable, settings.projectShaderDir, {"first-fill"});
            if (ms.size() != kStepCount || fill.size() != 1) {
                FailCase(state, "a start-up run failed");
                break;
            }
            double total = 0.0;
            for (std::size_t step = 0; step < kStepCount; ++step) {
                state.counters[kStartupSteps[step]] = ms[step];
                total += ms[step];
            }
            state.counters["first_fill_ms"] = fill[0];
            state.SetIterationTime(total / 1e3);
        }
    })->UseManualTime();
}
