// The particle buffers as the driver holds them: the initial grid, the vertex arrays
// and transform feedback objects around them, and the reset that re-creates the grid.
#include "ParticleTestSupport.h"
#include "ProcessMemory.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include "AddressSpaceLimit.h"

#include <sys/resource.h>
#endif

#include <cstdint>
#include <vector>

namespace {

using ParticleBuffersTest = ParticleAppTest;

const GLint64 kBufferBytes = 80000020;  // 4,000,001 records of 20 bytes

// One advancing frame, as the S key gives it.
void StepOnce(GLFWwindow* window)
{
    KeyCallback(window, GLFW_KEY_S, 0, GLFW_PRESS, 0);
    RenderFrame();
}

TEST_F(ParticleBuffersTest, BufferZeroHoldsTheInitialGridByteForByte)
{
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("buffer " + std::to_string(i));
        glBindBuffer(GL_COPY_READ_BUFFER, vboIds[i]);
        GLint64 size = 0;
        GLint usage = 0;
        glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
        glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_USAGE, &usage);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        EXPECT_EQ(size, kBufferBytes);
        EXPECT_EQ(usage, GL_DYNAMIC_DRAW);
    }

    const std::vector<ParticleRecord> state = ReadState(vboIds[0]);
    ASSERT_EQ(state.size(), 4000001u);

    // The extra vertex rests at the centre; +0.0 throughout, not -0.0.
    const ParticleRecord extra{0.0f, 0.0f, 0.0f, 0.0f, -1};
    EXPECT_EQ(DescribeDifference({state[0]}, {extra}), "");

    // Record 2001 opens the second row.
    EXPECT_EQ(state[2001].posX, 0.5f * 0.001f - 1.0f);
    EXPECT_EQ(state[2001].posY, 1.5f * 0.001f - 1.0f);
    EXPECT_NEAR(state[2001].posX, -0.9995, 1e-6);
    EXPECT_NEAR(state[2001].posY, -0.9985, 1e-6);
    EXPECT_EQ(state[2001].velX, 0.0f);
    EXPECT_EQ(state[2001].velY, 0.0f);
    EXPECT_EQ(state[2001].vertID, 2001);

    // The last particle closes the last row.
    EXPECT_EQ(state[4000000].posX, 1999.5f * 0.001f - 1.0f);
    EXPECT_EQ(state[4000000].posY, 1999.5f * 0.001f - 1.0f);
    EXPECT_NEAR(state[4000000].posX, 0.9995, 1e-6);
    EXPECT_NEAR(state[4000000].posY, 0.9995, 1e-6);
    EXPECT_EQ(state[4000000].vertID, 4000000);

    EXPECT_EQ(DescribeDifference(state, ExpectedInitialState()), "");
}

TEST_F(ParticleBuffersTest, VertexArraysReadTheRecordLayoutFromTheirOwnBuffer)
{
    struct Attribute {
        GLuint location;
        GLint components;
        GLenum type;
        GLint integer;   // read as an integer, not converted to float
        std::uintptr_t offset;
    };
    const Attribute attributes[] = {
        {0, 2, GL_FLOAT, GL_FALSE, 0},   // posX, posY
        {1, 2, GL_FLOAT, GL_FALSE, 8},   // velX, velY
        {2, 1, GL_INT, GL_TRUE, 16},     // vertID
    };
    for (int i = 0; i < 2; ++i) {
        glBindVertexArray(vaoIds[i]);
        for (const Attribute& a : attributes) {
            SCOPED_TRACE("vertex array " + std::to_string(i) + ", attribute " + std::to_string(a.location));
            GLint enabled = -1, size = -1, type = -1, stride = -1, normalized = -1, integer = -1, buffer = -1;
            glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
            glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
            glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
            glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &integer);
            glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
            void* pointer = reinterpret_cast<void*>(std::uintptr_t(12345));
            glGetVertexAttribPointerv(a.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            EXPECT_EQ(enabled, GL_TRUE);
            EXPECT_EQ(size, a.components);
            EXPECT_EQ(GLenum(type), a.type);
            EXPECT_EQ(stride, 20);
            EXPECT_EQ(normalized, GL_FALSE);
            EXPECT_EQ(integer, a.integer);
            EXPECT_EQ(GLuint(buffer), vboIds[i]);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer), a.offset);
        }
        GLint nextEnabled = -1;
        glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &nextEnabled);
        EXPECT_EQ(nextEnabled, GL_FALSE) << "vertex array " << i << " feeds a fourth attribute";
    }
    glBindVertexArray(0);

    GLint boundTfo = -1;
    for (int i = 0; i < 2; ++i) {
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, tfoIds[i]);
        GLint target = -1;
        glGetIntegeri_v(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, 0, &target);
        glGetIntegerv(GL_TRANSFORM_FEEDBACK_BINDING, &boundTfo);
        EXPECT_EQ(GLuint(boundTfo), tfoIds[i]);
        EXPECT_EQ(GLuint(target), vboIds[i]) << "transform feedback object " << i;
    }
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);

    EXPECT_NE(vboIds[0], vboIds[1]);
    EXPECT_NE(vaoIds[0], vaoIds[1]);
    EXPECT_NE(tfoIds[0], tfoIds[1]);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ParticleBuffersTest, ResetRecreatesTheInitialGridWhicheverBufferWasCurrent)
{
    buffersChanged = true;
    // After two steps buffer 0 holds the second state; after three it holds it too
    // while buffer 1 is current. Either way buffer 0 no longer holds the grid.
    struct Row {
        int steps;
        int currentBefore;
    };
    for (const Row row : {Row{2, 0}, Row{3, 1}}) {
        SCOPED_TRACE(std::to_string(row.steps) + " advancing frames");
        for (int s = 0; s < row.steps; ++s)
            StepOnce(window);
        ASSERT_EQ(currentBuffer, row.currentBefore);
        ASSERT_NE(DescribeDifference(ReadState(vboIds[0]), ExpectedInitialState()), "")
            << "the steps left buffer 0 at the initial grid, so the reset cannot show";

        testing::internal::CaptureStdout();
        KeyCallback(window, GLFW_KEY_R, 0, GLFW_PRESS, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(currentBuffer, 0);
        EXPECT_EQ(DescribeDifference(ReadState(vboIds[0]), ExpectedInitialState()), "");
    }
}

TEST_F(ParticleBuffersTest, RepeatedResetsDoNotAccumulateMemory)
{
    if (!ProcessMemoryCounted())
        GTEST_SKIP() << "measures the resident set from Linux's /proc/self/statm or Windows's memory counters, "
                        "which this system does not have";
    buffersChanged = true;
    KeyCallback(window, GLFW_KEY_R, 0, GLFW_PRESS, 0);
    const ProcessMemory afterOne = CurrentProcessMemory();
    for (int i = 0; i < 20; ++i)
        KeyCallback(window, GLFW_KEY_R, 0, GLFW_PRESS, 0);
    const ProcessMemory afterMore = CurrentProcessMemory();

    // Each reset fills every page of an 80 MB temporary array, so a single array kept
    // alive adds 80 MB to the resident set and twenty add 1.6 GB. Half an array of
    // slack leaves room for the allocator's and the driver's own bookkeeping.
    const std::uint64_t slack = kBufferBytes / 2;
    EXPECT_LE(afterMore.resident, afterOne.resident + slack)
        << "resident set grew from " << afterOne.resident << " to " << afterMore.resident << " bytes";
    EXPECT_EQ(DescribeDifference(ReadState(vboIds[0]), ExpectedInitialState()), "");
}

TEST_F(ParticleBuffersTest, FailedAllocationReportsAndLeavesBufferZeroAlone)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs an address-space limit (RLIMIT_AS), which Windows does not offer";
#elif !defined(__linux__)
    GTEST_SKIP() << "needs Linux's enforced address-space limit (RLIMIT_AS), which this system does not have";
#else
    if (const std::string unenforced = UnenforcedAddressSpaceLimit(); !unenforced.empty())
        GTEST_SKIP() << unenforced;
    buffersChanged = true;
    // A pattern no upload of the grid could leave: every record (1, 2, 3, 4, 7).
    const std::vector<ParticleRecord> pattern(4000001, ParticleRecord{1.0f, 2.0f, 3.0f, 4.0f, 7});
    glBindBuffer(GL_COPY_WRITE_BUFFER, vboIds[0]);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, kBufferBytes, pattern.data());
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    ASSERT_EQ(DescribeDifference(ReadState(vboIds[0]), pattern), "");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    testing::internal::CaptureStdout();
    // 16 MB more address space than in use: room for printing, none for an 80 MB array.
    rlimit tight = saved;
    tight.rlim_cur = CurrentProcessMemory().addressSpace + 16u * 1024u * 1024u;
    const int limited = setrlimit(RLIMIT_AS, &tight);
    const bool filled = FillInitialParticles();
    setrlimit(RLIMIT_AS, &saved);
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_EQ(limited, 0) << "cannot limit the address space";
    EXPECT_FALSE(filled);
    EXPECT_EQ(printed,
              "Cannot allocate 80000020 bytes for the initial particle state; the particle buffer was left unchanged.\n");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(DescribeDifference(ReadState(vboIds[0]), pattern), "");

    // With the memory back, the same call uploads the grid and says nothing.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(FillInitialParticles());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(DescribeDifference(ReadState(vboIds[0]), ExpectedInitialState()), "");
#endif
}

}  // namespace
