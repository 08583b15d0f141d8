// Prints every OpenGL error that an error queue holds as one console line.
#include "ErrorReporter.h"

#include <cstdio>

namespace {

const uint32_t kNoError = 0;  // GL_NO_ERROR: the queue is empty

// Printed names, one fixed row each; row 0 serves every code without a row of its own.
const char glErrorNames[8][36] = {
    "Unknown OpenGL error",          "GL_INVALID_ENUM",  "GL_INVALID_VALUE",
    "GL_INVALID_OPERATION",          "GL_INVALID_FRAMEBUFFER_OPERATION",
    "GL_OUT_OF_MEMORY",              "GL_STACK_UNDERFLOW", "GL_STACK_OVERFLOW",
};

// The OpenGL error code of each named row, index for index (row 0 has none).
const uint32_t glErrorCodes[8] = {
    kNoError, 0x0500, 0x0501, 0x0502, 0x0506, 0x0505, 0x0504, 0x0503,
};

}  // namespace

const char* GlErrorName(uint32_t code)
{
    for (int row = 1; row < 8; ++row) {
        if (glErrorCodes[row] == code)
            return glErrorNames[row];
    }
    return glErrorNames[0];
}

bool ReportOpenGLErrors(uint32_t (*nextError)())
{
    int count = 0;
    for (uint32_t code = nextError(); code != kNoError; code = nextError()) {
        std::printf("OpenGL ERROR: %s.\n", GlErrorName(code));
        // A log read through a pipe or file stays complete even if the program is killed.
        std::fflush(stdout);
        ++count;
    }
    return count != 0;
}
