// Peak memory through resets: each reset builds the initial state in an 80 MB array
// that must be gone once it is uploaded, so the program's peak resident memory after
// many resets should be what it is after one. Each run is a child process set up as
// the program sets itself up, so that its peak is its own.
#include "Animation.h"
#include "Benchmarks.h"
#include "Cases.h"
#include "ChildRuns.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"
#include "Platform.h"
#include "Startup.h"

#include <cstdio>
#include <string>

int RunPeakMemoryChild(int resets, const std::string& resultsPath)
{
    GLFWwindow* window = CreateMainWindow();
    if (window == nullptr || !StartOpenGL(window))
        return 1;
    SetupWindowState(window);
    SetupParticleBuffers();
    SetupParticleProgram();
    // Each reset is followed by one running frame, so that both buffers are drawn and
    // written between resets, as when a user presses R and then Space.
    for (int reset = 0; reset < resets; ++reset) {
        KeyCallback(window, GLFW_KEY_R, 0, GLFW_PRESS, 0);
        KeyCallback(window, GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
        RenderFrame();
        glfwSwapBuffers(window);
    }
    glFinish();
    const bool clean = glGetError() == GL_NO_ERROR;
    const double peak = PeakResidentMiB();
    glfwTerminate();
    return clean && peak > 0.0 && WriteChildFigures(resultsPath, {peak}) ? 0 : 1;
}

void RegisterPeakMemory(const BenchmarkSettings& settings)
{
    for (const int resets : {1, settings.peakMemoryResets}) {
        AddCase("peak-memory/resets/" + std::to_string(resets), settings.peakMemoryRepetitions,
                [settings, resets](benchmark::State& state) {
                    for (auto _ : state) {
                        const std::vector<double> peak = RunChild(
                            settings.executable, settings.projectShaderDir, {"peak-memory", std::to_string(resets)});
                        if (peak.size() != 1) {
                            FailCase(state, "a peak memory run failed");
                            break;
                        }
                        state.counters["peak_MiB"] = peak[0];
                    }
                })
            ->UseRealTime();
    }
}
