// The particle application set up in the test window as the program sets it up, a
// fixture that starts every test from the start-up animation state, and read-backs of
// the particle state from the driver.
#pragma once

#include "Animation.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// The test window with the window state, the particle buffers and the particle program
// set up once per process, in the program's order. Null when there is no usable context.
GLFWwindow* ParticleApp();

// The initial particle state, computed here from the grid's definition.
const std::vector<ParticleRecord>& ExpectedInitialState();

// count records of buffer from record first on, read back from the driver.
std::vector<ParticleRecord> ReadRecords(GLuint buffer, std::size_t first, std::size_t count);

// The whole state buffer, kNumVertices records.
std::vector<ParticleRecord> ReadState(GLuint buffer);

// Overwrites the whole state buffer with bytes of the given value.
void FillStateBytes(GLuint buffer, unsigned char value);

// Empty when a and b are equal byte for byte, else where they first differ.
std::string DescribeDifference(const std::vector<ParticleRecord>& a, const std::vector<ParticleRecord>& b);

// Empty when every record of state is finite, within the bounds the shader keeps
// (positions within 3, velocities within 0.05 per axis) and carries the vertID of the
// record at the same place in reference, else the first offender.
std::string DescribeInvalidRecord(const std::vector<ParticleRecord>& state,
                                  const std::vector<ParticleRecord>& reference);

// Expects the viewport the driver holds and the remembered framebuffer size to be
// width x height.
void ExpectFramebufferState(int width, int height);

// Current values of the program's uniforms, read back with glGetUniform.
int RunSimUniform();
void MousePosUniform(float* xy);

// Runs RenderFrame and returns what it printed (OpenGL error lines), followed by what
// was left pending afterwards.
std::string RenderFrameOutput();

// Every test starts from the animation state of start-up with buffer 0 holding the
// initial state, and leaves the same behind for whatever runs next in the process:
// animation globals, "RunSim", "mousePos", framebuffer size, close flag.
class ParticleAppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Set by a test that changed buffer 0, so that TearDown uploads the initial state again.
    bool buffersChanged = false;
    GLFWwindow* window = nullptr;
};
