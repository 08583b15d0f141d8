// The four benchmarks of Skitterdrift. Each prints its figures and returns false when
// it could not measure.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <string>

struct BenchmarkSettings {
    int rounds = 11;                       // timed runs of each case
    int framePassRounds = 31;              // the same for the frame pass, which the
                                           // driver's threads make the noisiest
    std::size_t loadFileBytes = 20000000;  // size of each generated shader file
    std::size_t loadManyBlocks = 100000;   // blocks in the file of many small blocks
    int peakMemoryResets = 20;             // resets of the long peak-memory run
    int peakMemoryRounds = 3;              // runs of each peak-memory child
    std::string projectShaderDir;          // folder holding the project's Skitterdrift.glsl
    std::string minimalShaderDir;          // folder holding the minimal Skitterdrift.glsl
};

// One RenderFrame with the animation running, with the project's shader and with the
// minimal one, beside the driver's copy of the same bytes. Needs the particle buffers.
bool BenchmarkFramePass(GLFWwindow* window, const BenchmarkSettings& settings);

// FillInitialParticles beside a plain copy of the same bytes. Needs the particle buffers.
bool BenchmarkInitialState(const BenchmarkSettings& settings);

// LoadShaderSource on files of few and of many blocks, beside reading them line by line.
bool BenchmarkLoading(const BenchmarkSettings& settings);

// The peak resident memory of the program through many resets, against one reset;
// measured in child processes started from executable.
bool BenchmarkPeakMemory(const std::string& executable, const BenchmarkSettings& settings);

// The child's side: sets the program up as main does, resets the particles the given
// number of times with a running frame after each, and exits. Returns the exit code.
int RunPeakMemoryChild(int resets);
