// The benchmarks of Skitterdrift. Each prints its figures and returns false when it
// could not measure.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstddef>
#include <string>

struct BenchmarkSettings {
    int rounds = 11;                       // timed runs of each case
    int framePassRounds = 31;              // the same for the frame pass, which the
                                           // driver's threads make the noisiest
    int costCurveRounds = 31;              // the same for each size of the cost curve
    std::size_t loadFileBytes = 20000000;  // size of each generated shader file
    std::size_t loadManyBlocks = 100000;   // blocks in the file of many small blocks
    int peakMemoryResets = 20;             // resets of the long peak-memory run
    int peakMemoryRounds = 3;              // runs of each peak-memory child
    int startupRuns = 7;                   // runs of each start-up child
    bool hasTimerQueries = false;          // GL_TIME_ELAPSED queries give GPU times
    std::string executable;                // this program, which child runs start again
    std::string projectShaderDir;          // folder holding the project's Skitterdrift.glsl
    std::string minimalShaderDir;          // folder holding the minimal Skitterdrift.glsl
};

// One RenderFrame with the animation running, with the project's shader and with the
// minimal one, beside the driver's copy of the same bytes. Needs the particle buffers.
bool BenchmarkFramePass(GLFWwindow* window, const BenchmarkSettings& settings);

// The same pass with the project's shader over the first N particles, for several N,
// each beside the copy of its bytes. Needs the particle buffers.
bool BenchmarkCostCurve(GLFWwindow* window, const BenchmarkSettings& settings);

// FillInitialParticles beside a plain copy of the same bytes. Needs the particle buffers.
bool BenchmarkInitialState(const BenchmarkSettings& settings);

// LoadShaderSource on files of few and of many blocks, beside reading them line by line.
bool BenchmarkLoading(const BenchmarkSettings& settings);

// The peak resident memory of the program through many resets, against one reset;
// measured in child runs.
bool BenchmarkPeakMemory(const BenchmarkSettings& settings);

// Each step of the program's start-up, measured in child runs.
bool BenchmarkStartup(const BenchmarkSettings& settings);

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
