// The particle application set up in the test window, and read-backs of its state.
#include "ParticleTestSupport.h"

#include "DriverErrors.h"
#include "GlTestContext.h"
#include "Startup.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

const float kPositionBound = 3.0f;  // the shader clamps positions to [-3, 3] per axis
const float kSpeedBound = 0.05f;    // and velocities to [-0.05, 0.05] per axis

std::string DescribeRecord(const ParticleRecord& record)
{
    std::ostringstream text;
    // Nine significant digits tell any two different finite floats apart, so records that differ
    // in the last bit do not print alike.
    text.precision(9);
    text << "(" << record.posX << ", " << record.posY << ", " << record.velX << ", " << record.velY
         << ", " << record.vertID << ")";
    return text.str();
}

}  // namespace

GLFWwindow* ParticleApp()
{
    GLFWwindow* window = TestWindow();
    if (window == nullptr)
        return nullptr;
    // Stays false until the set-ups below have returned; from then on a call hands out the window
    // without repeating them.
    static bool setUp = false;
    if (!setUp) {
        SetupWindowState(window);
        // Another suite of the same process may have set the particles up already; a
        // second set-up would allocate a second pair of 80 MB buffers.
        if (vboIds[0] == 0 || !glIsBuffer(vboIds[0]))
            SetupParticleBuffers();
        if (particleProgram == 0 || !glIsProgram(particleProgram))
            SetupParticleProgram();
        setUp = true;
    }
    return window;
}

const std::vector<ParticleRecord>& ExpectedInitialState()
{
    // The lambda runs on the first call only. Later calls return the same 80 MB vector by
    // reference, so no comparison pays for building or copying it again.
    static const std::vector<ParticleRecord> state = [] {
        std::vector<ParticleRecord> records(4000001);
        records[0] = ParticleRecord{0.0f, 0.0f, 0.0f, 0.0f, -1};
        for (int i = 0; i < 4000000; ++i) {
            // Columns run fastest: i = 1999 gives c = 1999, r = 0 and fills record 2000 at
            // (0.9995, -0.9995), the right end of the first row.
            const int c = i % 2000;
            const int r = i / 2000;
            // The result is compared bit for bit with the uploaded grid, so the order of these
            // float operations matters: a rearranged formula can round differently in the last
            // bit.
            records[i + 1].posX = (float(c) + 0.5f) * 0.001f - 1.0f;
            records[i + 1].posY = (float(r) + 0.5f) * 0.001f - 1.0f;
            records[i + 1].velX = 0.0f;
            records[i + 1].velY = 0.0f;
            records[i + 1].vertID = i + 1;
        }
        return records;
    }();
    return state;
}

std::vector<ParticleRecord> ReadRecords(GLuint buffer, std::size_t first, std::size_t count)
{
    std::vector<ParticleRecord> records(count);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    // Offset and size are in bytes: first = 2001 starts at 2001 x 20 = 40020. A range past the end
    // of the buffer raises an OpenGL error and leaves the records zeroed.
    glGetBufferSubData(GL_COPY_READ_BUFFER, GLintptr(first * sizeof(ParticleRecord)),
                       GLsizeiptr(count * sizeof(ParticleRecord)), records.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return records;
}

std::vector<ParticleRecord> ReadState(GLuint buffer)
{
    return ReadRecords(buffer, 0, kNumVertices);
}

void FillStateBytes(GLuint buffer, unsigned char value)
{
    const std::vector<unsigned char> bytes(std::size_t(kStateBytes), value);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, kStateBytes, bytes.data());
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

std::string DescribeDifference(const std::vector<ParticleRecord>& a, const std::vector<ParticleRecord>& b)
{
    if (a.size() != b.size())
        return "sizes differ: " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " records";
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Compares bits, not values: 0.0 and -0.0 differ, while two NaNs of the same bits are
        // equal. This works because five 4-byte fields leave no padding in the 20-byte record.
        if (std::memcmp(&a[i], &b[i], sizeof(ParticleRecord)) != 0)
            return "record " + std::to_string(i) + " is " + DescribeRecord(a[i]) + ", not " + DescribeRecord(b[i]);
    }
    return {};
}

std::string DescribeInvalidRecord(const std::vector<ParticleRecord>& state,
                                  const std::vector<ParticleRecord>& reference)
{
    if (state.size() != reference.size())
        return std::to_string(state.size()) + " records instead of " + std::to_string(reference.size());
    for (std::size_t i = 0; i < state.size(); ++i) {
        const ParticleRecord& r = state[i];
        // Taken from the reference, not from i, since record 0 carries -1 and not 0.
        const int32_t ownId = reference[i].vertID;
        const bool finite = std::isfinite(r.posX) && std::isfinite(r.posY) && std::isfinite(r.velX) &&
                            std::isfinite(r.velY);
        const bool bounded = std::fabs(r.posX) <= kPositionBound && std::fabs(r.posY) <= kPositionBound &&
                             std::fabs(r.velX) <= kSpeedBound && std::fabs(r.velY) <= kSpeedBound;
        if (!finite || !bounded || r.vertID != ownId)
            return "record " + std::to_string(i) + " is " + DescribeRecord(r);
    }
    return {};
}

void ExpectFramebufferState(int width, int height)
{
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
    EXPECT_EQ(windowWidth, static_cast<uint32_t>(width));
    EXPECT_EQ(windowHeight, static_cast<uint32_t>(height));
}

int RunSimUniform()
{
    GLint value = -12345;
    glGetUniformiv(particleProgram, runSimLocation, &value);
    return value;
}

void MousePosUniform(float* xy)
{
    glGetUniformfv(particleProgram, mousePosLocation, xy);
}

std::string RenderFrameOutput()
{
    ::testing::internal::CaptureStdout();
    RenderFrame();
    CheckForOpenGLErrors();
    return ::testing::internal::GetCapturedStdout();
}

void ParticleAppTest::SetUp()
{
    window = ParticleApp();
    // A fatal failure here skips the test body, but GoogleTest still calls TearDown, which
    // therefore checks window for null.
    ASSERT_NE(window, nullptr);
    ASSERT_NE(particleProgram, 0u);
    runAnimation = false;
    singleStep = false;
    drawFromArrays = true;
    currentBuffer = 0;
    // glGetError hands out one recorded error per call, so it is repeated until none is left;
    // otherwise an earlier test's error would be blamed on this one.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void ParticleAppTest::TearDown()
{
    if (window == nullptr)
        return;
    runAnimation = false;
    singleStep = false;
    drawFromArrays = true;
    currentBuffer = 0;
    // glUniform calls write to the current program, so the particle program must be current before
    // the two uniforms are reset.
    glUseProgram(particleProgram);
    glUniform1i(runSimLocation, 0);
    glUniform2f(mousePosLocation, 0.0f, 0.0f);
    // Calls the handlers directly with the start-up size, as GLFW would after a resize, so no
    // event processing is needed.
    FramebufferSizeCallback(window, 800, 600);
    WindowSizeCallback(window, 800, 600);
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    if (buffersChanged)
        FillInitialParticles();
    while (glGetError() != GL_NO_ERROR) {
    }
}
