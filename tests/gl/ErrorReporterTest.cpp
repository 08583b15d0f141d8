// The OpenGL error reporter against the driver's own error queue: one line per
// real error, named by its code, and nothing once the queue is empty.
#include "DriverErrors.h"
#include "GlTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// Runs CheckForOpenGLErrors with standard output captured; returns what it printed.
std::string StdoutOfCheck(bool& result)
{
    ::testing::internal::CaptureStdout();
    result = CheckForOpenGLErrors();
    return ::testing::internal::GetCapturedStdout();
}

class ErrorReporter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TestWindow(), nullptr);
        while (glGetError() != GL_NO_ERROR) {  // errors left by earlier tests of this process
        }
    }
};

TEST_F(ErrorReporter, NoPendingErrorPrintsNothing)
{
    bool result = true;
    EXPECT_EQ(StdoutOfCheck(result), "");
    EXPECT_FALSE(result);
}

// A call that makes the driver record one error, and the call that undoes whatever
// state the first one changed.
struct ErrorCase {
    const char* label;
    void (*provoke)();
    void (*restore)();
    GLenum code;       // what the driver records
    const char* line;  // what the reporter prints for it
};

void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << c.label;
}

void Nothing() {}

GLuint incompleteFramebuffer = 0;  // a framebuffer without attachments, while bound
GLuint hugeBuffer = 0;             // a buffer the driver cannot allocate, while bound
GLint pushedMatrices = 0;          // modelview matrices pushed to fill the stack

void PushPastTheModelviewStack()
{
    GLint depth = 0;
    GLint maxDepth = 0;
    glMatrixMode(GL_MODELVIEW);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxDepth);
    for (pushedMatrices = 0; depth + pushedMatrices < maxDepth; ++pushedMatrices)
        glPushMatrix();
    glPushMatrix();
}

void PopThePushedMatrices()
{
    for (; pushedMatrices > 0; --pushedMatrices)
        glPopMatrix();
}

void ClearAnIncompleteFramebuffer()
{
    glGenFramebuffers(1, &incompleteFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, incompleteFramebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
}

void DeleteTheIncompleteFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &incompleteFramebuffer);
}

void AllocateAHugeBuffer()
{
    glGenBuffers(1, &hugeBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, hugeBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(INT64_MAX / 2), nullptr, GL_STATIC_DRAW);
}

void DeleteTheHugeBuffer()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &hugeBuffer);
}

const ErrorCase kErrorCases[] = {
    {"EnableOfAnInvalidCapability", [] { glEnable(0x1234); }, Nothing, GL_INVALID_ENUM,
     "OpenGL ERROR: GL_INVALID_ENUM.\n"},
    {"BindBufferToAnInvalidTarget", [] { glBindBuffer(0x1234, 0); }, Nothing, GL_INVALID_ENUM,
     "OpenGL ERROR: GL_INVALID_ENUM.\n"},
    {"DrawArraysWithANegativeCount", [] { glDrawArrays(GL_POINTS, 0, -1); }, Nothing,
     GL_INVALID_VALUE, "OpenGL ERROR: GL_INVALID_VALUE.\n"},
    {"BindVertexArrayNeverCreated", [] { glBindVertexArray(0x7fffffff); }, Nothing,
     GL_INVALID_OPERATION, "OpenGL ERROR: GL_INVALID_OPERATION.\n"},
    {"ClearOfAnIncompleteFramebuffer", ClearAnIncompleteFramebuffer,
     DeleteTheIncompleteFramebuffer, GL_INVALID_FRAMEBUFFER_OPERATION,
     "OpenGL ERROR: GL_INVALID_FRAMEBUFFER_OPERATION.\n"},
    {"BufferTooLargeForMemory", AllocateAHugeBuffer, DeleteTheHugeBuffer, GL_OUT_OF_MEMORY,
     "OpenGL ERROR: GL_OUT_OF_MEMORY.\n"},
    {"PopOfTheLastModelviewMatrix", [] { glPopMatrix(); }, Nothing, GL_STACK_UNDERFLOW,
     "OpenGL ERROR: GL_STACK_UNDERFLOW.\n"},
    {"PushOntoAFullModelviewStack", PushPastTheModelviewStack, PopThePushedMatrices,
     GL_STACK_OVERFLOW, "OpenGL ERROR: GL_STACK_OVERFLOW.\n"},
};

class DriverError : public ErrorReporter, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(DriverError, IsPrintedOnceAndTheQueueIsLeftEmpty)
{
    const ErrorCase& c = GetParam();
    // First make sure the driver records the expected code for this call.
    c.provoke();
    const GLenum recorded = glGetError();
    c.restore();
    ASSERT_EQ(recorded, c.code) << "the driver records another error for this call";
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "undoing the call failed";

    c.provoke();
    bool result = false;
    const std::string printed = StdoutOfCheck(result);
    c.restore();
    EXPECT_EQ(printed, c.line);
    EXPECT_TRUE(result);

    result = true;
    EXPECT_EQ(StdoutOfCheck(result), "") << "the first call left an error pending";
    EXPECT_FALSE(result);
}

INSTANTIATE_TEST_SUITE_P(Driver, DriverError, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
