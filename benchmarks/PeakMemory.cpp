// Peak memory through resets: each reset builds the initial state in an 80 MB array
// that must be gone once it is uploaded, so the program's peak resident memory after
// many resets should be what it is after one. Each run is a child process set up as
// the program sets itself up, so that its peak is its own.
#include "Animation.h"
#include "Benchmarks.h"
#include "Measure.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"
#include "Startup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

namespace {

// The peak resident memory of one child run in MiB, or a negative value when it failed.
double PeakOfChild(const std::string& executable, int resets)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child prints the program's banner; it is not part of the figures.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string count = std::to_string(resets);
    char* const argv[] = {const_cast<char*>(executable.c_str()),
                          const_cast<char*>("--peak-memory-child"), const_cast<char*>(count.c_str()),
                          nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, executable.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1.0;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

}  // namespace

int RunPeakMemoryChild(int resets)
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
    glfwTerminate();
    return clean ? 0 : 1;
}

bool BenchmarkPeakMemory(const std::string& executable, const BenchmarkSettings& settings)
{
    if (chdir(settings.projectShaderDir.c_str()) != 0)
        return false;
    std::vector<double> one;
    std::vector<double> many;
    for (int round = 0; round < settings.peakMemoryRounds; ++round) {
        one.push_back(PeakOfChild(executable, 1));
        many.push_back(PeakOfChild(executable, settings.peakMemoryResets));
        if (one.back() < 0.0 || many.back() < 0.0) {
            std::fprintf(stderr, "a peak memory run failed\n");
            return false;
        }
    }
    const std::string manyLabel = std::to_string(settings.peakMemoryResets) + " resets";
    PrintSection("Peak memory: peak resident set of the program; " +
                 std::to_string(settings.peakMemoryRounds) + " runs each");
    PrintFigure("after 1 reset", "MiB", Summarise(one));
    PrintFigure("after " + manyLabel, "MiB", Summarise(many));
    PrintRatio(manyLabel + "/1 reset", Summarise(Ratios(many, one)), Bound::kAtMost, 1.05);
    return true;
}
