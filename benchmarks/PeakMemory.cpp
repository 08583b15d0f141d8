// Peak memory through resets: each reset builds the initial state in an 80 MB array
// that must be gone once it is uploaded, so the program's peak resident memory after
// many resets should be what it is after one. Each run is a child process set up as
// the program sets itself up, so that its peak is its own.
#include "Animation.h"
#include "Benchmarks.h"
#include "ChildRuns.h"
#include "Measure.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"
#include "Platform.h"
#include "Startup.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The peak resident memory of one child run in MiB, or a negative value when it failed.
double PeakOfChild(const std::string& executable, int resets)
{
    const std::vector<double> peak = RunChild(executable, {"peak-memory", std::to_string(resets)});
    return peak.size() == 1 ? peak[0] : -1.0;
}

}  // namespace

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

bool BenchmarkPeakMemory(const BenchmarkSettings& settings)
{
    std::error_code error;
    std::filesystem::current_path(settings.projectShaderDir, error);
    if (error)
        return false;
    std::vector<double> one;
    std::vector<double> many;
    for (int round = 0; round < settings.peakMemoryRounds; ++round) {
        one.push_back(PeakOfChild(settings.executable, 1));
        many.push_back(PeakOfChild(settings.executable, settings.peakMemoryResets));
        if (one.back() < 0.0 || many.back() < 0.0) {
            std::fprintf(stderr, "a peak memory run failed\n");
            return false;
        }
    }
    const std::string manyLabel = std::to_string(settings.peakMemoryResets) + " resets";
    PrintSection("peak-memory", "Peak memory: peak resident set of the program; " +
                                    std::to_string(settings.peakMemoryRounds) + " runs each");
    PrintFigure("after 1 reset", "MiB", Summarise(one));
    PrintFigure("after " + manyLabel, "MiB", Summarise(many));
    PrintRatio(manyLabel + "/1 reset", Summarise(Ratios(many, one)), Bound::kAtMost, 1.05);
    return true;
}
