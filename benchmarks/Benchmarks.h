// The benchmarks of Skitterdrift, registered with Google Benchmark by group: each
// group's cases are named "GROUP/CASE", so that --only GROUP is the filter ^GROUP/.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstddef>
#include <string>

struct BenchmarkSettings {
    int repetitions = 11;                  // timed runs of each case
    int frameRepetitions = 31;             // the same for the frame passes, which the
                                           // driver's threads make the noisiest
    std::size_t loadFileBytes = 20000000;  // size of each generated shader file
    std::size_t loadManyBlocks = 100000;   // blocks in the file of many small blocks
    int peakMemoryResets = 20;             // resets of the long peak-memory run
    int peakMemoryRepetitions = 3;         // runs of each peak-memory child
    int startupRepetitions = 7;            // runs of each start-up child
    bool hasTimerQueries = false;          // GL_TIME_ELAPSED queries give GPU times
    std::string executable;                // this program, which child runs start again
    std::string projectShaderDir;          // folder holding the project's Skitterdrift.glsl
    std::string minimalShaderDir;          // folder holding the minimal Skitterdrift.glsl
};

// The groups, in the order they are listed.
extern const char* const kBenchmarkGroups[6];

// Each Register function adds its group's cases; those that need the window, the
// context and the particle buffers run their passes there. False, after saying why,
// when the group cannot be set up.

// "frame-pass": one RenderFrame with the animation running, with the project's shader
// and with the minimal one, beside the driver's copy of the same bytes.
// "cost-curve": the same pass with the project's shader over the first N particles,
// for several N, each beside the copy of its bytes.
bool RegisterFramePasses(GLFWwindow* window, const BenchmarkSettings& settings);

// "initial-state": FillInitialParticles beside a plain copy of the same bytes.
bool RegisterInitialState(const BenchmarkSettings& settings);

// "loading": LoadShaderSource on files of few and of many blocks, beside reading them
// line by line.
bool RegisterLoading(const BenchmarkSettings& settings);

// "peak-memory": the peak resident memory of the program after many resets and after
// one, each in a child run.
void RegisterPeakMemory(const BenchmarkSettings& settings);

// "start-up": each step of the program's start-up, in child runs.
void RegisterStartup(const BenchmarkSettings& settings);

// The children's sides, started with "--child NAME ... RESULTS_FILE"; each sets itself
// up as the program does, measures, writes its figures to the results file and
// returns the exit code.
// "peak-memory RESETS": resets the particles that many times, with a running frame
// after each, and writes its peak resident memory in MiB.
int RunPeakMemoryChild(int resets, const std::string& resultsPath);
// "start-up": the program's start-up up to its first frame presented; writes the
// milliseconds of each step.
int RunStartupChild(const std::string& resultsPath);
// "first-fill": the first FillInitialParticles of a process, once its window and
// context are up; writes its milliseconds.
int RunFirstFillChild(const std::string& resultsPath);
