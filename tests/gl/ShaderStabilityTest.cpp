// The particle program, linked from the real shader file, advanced for a hundred
// thousand steps over a small state full of hostile values: nothing may turn infinite
// or NaN, leave the clamped range, or lose its vertID.
#include "ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using ShaderStabilityTest = ParticleAppTest;

const int kSteps = 100000;
const int kCursorPeriod = 300;     // steps between two cursor positions
const int kCheckPeriod = 1000;     // steps between two read-backs

// Start state: the extra vertex, particles resting exactly on cursor positions and on
// their grid homes, and particles whose positions and velocities mix the extremes of
// single precision.
std::vector<ParticleRecord> HostileState()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float extremes[] = {
        FLT_MAX, -FLT_MAX, 1e30f, -1e30f, inf, -inf, nan, -nan, denormal, -denormal, FLT_MIN / 4.0f,
        0.0f, -0.0f, 1.0f, -1.0f, 3.0f, -3.0f, 0.05f, -0.05f, 5.0f, 1e-30f,
    };
    const int n = int(sizeof extremes / sizeof extremes[0]);
    const float home1 = 0.5f * 0.001f - 1.0f;     // column or row 0 of the grid
    const float home2000 = 1999.5f * 0.001f - 1.0f;  // column or row 1999

    std::vector<ParticleRecord> state = {
        {0.0f, 0.0f, 0.0f, 0.0f, -1},
        {nan, inf, -inf, nan, -1},  // a second extra vertex, in a state it never has
        // At rest on the cursor positions used below, the clamped far ones included.
        {1.0f, 1.0f, 0.0f, 0.0f, 1000},
        {-1.0f, 1.0f, 0.0f, 0.0f, 1001},
        {-1.0f, -1.0f, 0.0f, 0.0f, 1002},
        {1.0f, -1.0f, 0.0f, 0.0f, 1003},
        {0.0f, 0.0f, 0.0f, 0.0f, 1004},
        {3.0f, -3.0f, 0.0f, 0.0f, 1005},
        {-3.0f, 3.0f, 0.0f, 0.0f, 1006},
        // At rest on their own homes, the grid's corners and the start of row 2.
        {home1, home1, 0.0f, 0.0f, 1},
        {home2000, home1, 0.0f, 0.0f, 2000},
        {home1, 1.5f * 0.001f - 1.0f, 0.0f, 0.0f, 2001},
        {home2000, home2000, 0.0f, 0.0f, 4000000},
        // On a cursor position with the fastest speed the shader keeps.
        {home1, home1, 0.05f, -0.05f, 4000000},
    };
    for (int k = 0; int(state.size()) < 64; ++k) {
        const int32_t vertID = 1 + int32_t((std::int64_t(k) * 611953) % 4000000);
        state.push_back(ParticleRecord{extremes[k % n], extremes[(3 * k + 1) % n], extremes[(5 * k + 2) % n],
                                       extremes[(7 * k + 4) % n], vertID});
    }
    return state;
}

// Two small state buffers with vertex arrays and transform feedback objects laid out
// like the program's, released again at the end of the test.
struct SmallParticleState {
    GLuint vaos[2] = {0, 0};
    GLuint vbos[2] = {0, 0};
    GLuint tfos[2] = {0, 0};

    explicit SmallParticleState(const std::vector<ParticleRecord>& start)
    {
        const GLsizeiptr bytes = GLsizeiptr(start.size() * sizeof(ParticleRecord));
        const GLsizei stride = sizeof(ParticleRecord);
        glGenVertexArrays(2, vaos);
        glGenBuffers(2, vbos);
        glGenTransformFeedbacks(2, tfos);
        for (int i = 0; i < 2; ++i) {
            glBindVertexArray(vaos[i]);
            glBindBuffer(GL_ARRAY_BUFFER, vbos[i]);
            glBufferData(GL_ARRAY_BUFFER, bytes, start.data(), GL_DYNAMIC_COPY);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
            glVertexAttribIPointer(2, 1, GL_INT, stride, reinterpret_cast<const void*>(16));
            for (GLuint a = 0; a < 3; ++a)
                glEnableVertexAttribArray(a);
            glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, tfos[i]);
            glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, vbos[i]);
        }
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
    }

    ~SmallParticleState()
    {
        glDisable(GL_RASTERIZER_DISCARD);
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
        glBindVertexArray(0);
        glDeleteTransformFeedbacks(2, tfos);
        glDeleteVertexArrays(2, vaos);
        glDeleteBuffers(2, vbos);
    }

    // One step from buffer source into the other one, without drawing: only the
    // captured state is of interest here.
    void Advance(int source)
    {
        glBindVertexArray(vaos[source]);
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, tfos[1 - source]);
        glBeginTransformFeedback(GL_POINTS);
        glDrawArrays(GL_POINTS, 0, 64);
        glEndTransformFeedback();
    }
};

TEST_F(ShaderStabilityTest, HostileStatesStayFiniteBoundedAndKeepTheirVertIDs)
{
    struct Cursor {
        float x, y;
    };
    const float home1 = 0.5f * 0.001f - 1.0f;
    const Cursor cursors[] = {
        {1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}, {0.0f, 0.0f}, {home1, home1},
        {5.0f, -5.0f}, {-5.0f, 5.0f}, {1e6f, -1e6f}, {-1e6f, 1e6f}, {1e6f, 1e6f},
    };
    const int numCursors = int(sizeof cursors / sizeof cursors[0]);

    const std::vector<ParticleRecord> start = HostileState();
    ASSERT_EQ(start.size(), 64u);
    SmallParticleState small(start);
    glUseProgram(particleProgram);
    glUniform1i(runSimLocation, 1);
    glEnable(GL_RASTERIZER_DISCARD);

    const auto began = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) {
        const Cursor& cursor = cursors[(step / kCursorPeriod) % numCursors];
        if (step % kCursorPeriod == 0)
            glUniform2f(mousePosLocation, cursor.x, cursor.y);
        small.Advance(step % 2);
        const int done = step + 1;
        if (done <= 3 || done % kCheckPeriod == 0 || done == kSteps) {
            const std::vector<ParticleRecord> state = ReadRecords(small.vbos[done % 2], 0, 64);
            ASSERT_EQ(DescribeInvalidRecord(state, start), "")
                << "after " << done << " steps, cursor at (" << cursor.x << ", " << cursor.y << ")";
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::printf("%d steps over 64 records took %.2f s\n", kSteps, seconds);
    RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace
