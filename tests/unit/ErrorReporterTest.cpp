// OpenGL error names and the reporter that drains an error queue, fed from a fake
// queue so that neither a context nor an OpenGL library is needed.
#include "ErrorReporter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The OpenGL error codes that the fake queues hold, numbered as OpenGL numbers them.
const uint32_t kNoError = 0;                // GL_NO_ERROR
const uint32_t kInvalidEnum = 0x0500;       // GL_INVALID_ENUM
const uint32_t kInvalidValue = 0x0501;      // GL_INVALID_VALUE
const uint32_t kInvalidOperation = 0x0502;  // GL_INVALID_OPERATION
const uint32_t kStackOverflow = 0x0503;     // GL_STACK_OVERFLOW
const uint32_t kOutOfMemory = 0x0505;       // GL_OUT_OF_MEMORY

struct NameCase {
    uint32_t code;
    const char* name;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ErrorName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ErrorName, MapsCodeToItsName)
{
    EXPECT_STREQ(GlErrorName(GetParam().code), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    GlErrorName, ErrorName,
    ::testing::Values(NameCase{0x0500, "GL_INVALID_ENUM"}, NameCase{0x0501, "GL_INVALID_VALUE"},
                      NameCase{0x0502, "GL_INVALID_OPERATION"},
                      NameCase{0x0503, "GL_STACK_OVERFLOW"},
                      NameCase{0x0504, "GL_STACK_UNDERFLOW"},
                      NameCase{0x0505, "GL_OUT_OF_MEMORY"},
                      NameCase{0x0506, "GL_INVALID_FRAMEBUFFER_OPERATION"},
                      NameCase{0x0507, "Unknown OpenGL error"},  // GL_CONTEXT_LOST
                      NameCase{0x1234, "Unknown OpenGL error"},
                      NameCase{0x04FF, "Unknown OpenGL error"}),
    [](const auto& info) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "code_0x%04X", info.param.code);
        return std::string(hex);
    });

// A fake error queue: hands out its codes in order, then GL_NO_ERROR.
std::vector<uint32_t> fakeQueue;
std::size_t fakeNext = 0;
int fakeCalls = 0;

uint32_t FakeNextError()
{
    ++fakeCalls;
    return fakeNext < fakeQueue.size() ? fakeQueue[fakeNext++] : kNoError;
}

struct QueueCase {
    const char* label;
    std::vector<uint32_t> queue;
    bool result;
    std::string stdoutText;
    int calls;  // times the queue is asked
};

// Printed as its label, which keeps test names and failure messages readable.
void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.label; }

class ReportErrors : public ::testing::TestWithParam<QueueCase> {
protected:
    void SetUp() override
    {
        fakeQueue = GetParam().queue;
        fakeNext = 0;
        fakeCalls = 0;
    }
    void TearDown() override { fakeQueue.clear(); }
};

TEST_P(ReportErrors, PrintsOneLinePerErrorUntilNoError)
{
    const QueueCase& c = GetParam();

    ::testing::internal::CaptureStdout();
    const bool result = ReportOpenGLErrors(FakeNextError);
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, c.stdoutText);
    EXPECT_EQ(fakeCalls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    ReportOpenGLErrors, ReportErrors,
    ::testing::Values(
        QueueCase{"no_error", {}, false, "", 1},
        QueueCase{"three_errors_in_queue_order",
                  {kInvalidEnum, kOutOfMemory, 0x0507},
                  true,
                  "OpenGL ERROR: GL_INVALID_ENUM.\n"
                  "OpenGL ERROR: GL_OUT_OF_MEMORY.\n"
                  "OpenGL ERROR: Unknown OpenGL error.\n",
                  4},
        QueueCase{"same_error_twice",
                  {kInvalidOperation, kInvalidOperation},
                  true,
                  "OpenGL ERROR: GL_INVALID_OPERATION.\nOpenGL ERROR: GL_INVALID_OPERATION.\n",
                  3},
        // The first GL_NO_ERROR ends the drain; what would follow is not asked for.
        QueueCase{"stops_at_first_no_error",
                  {kInvalidValue, kNoError, kStackOverflow},
                  true,
                  "OpenGL ERROR: GL_INVALID_VALUE.\n",
                  2}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
