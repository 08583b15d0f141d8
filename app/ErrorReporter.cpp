// Prints every pending OpenGL error as one console line.
#include "ErrorReporter.h"

#include <cstdio>

namespace {

// Printed names, one fixed row each; row 0 serves every code without a row of its own.
const char glErrorNames[8][36] = {
    "Unknown OpenGL error",          "GL_INVALID_ENUM",  "GL_INVALID_VALUE",
    "GL_INVALID_OPERATION",          "GL_INVALID_FRAMEBUFFER_OPERATION",
    "GL_OUT_OF_MEMORY",              "GL_STACK_UNDERFLOW", "GL_STACK_OVERFLOW",
};

// The error code of each named row, index for index (row 0 has none).
const GLenum glErrorCodes[8] = {
    GL_NO_ERROR,         GL_INVALID_ENUM,  GL_INVALID_VALUE,    GL_INVALID_OPERATION,
    GL_INVALID_FRAMEBUFFER_OPERATION, GL_OUT_OF_MEMORY, GL_STACK_UNDERFLOW, GL_STACK_OVERFLOW,
};

GLenum NextDriverError()
{
    return glGetError();
}

}  // namespace

const char* GlErrorName(GLenum code)
{
    for (int row = 1; row < 8; ++row) {
        if (glErrorCodes[row] == code)
            return glErrorNames[row];
    }
    return glErrorNames[0];
}

bool ReportOpenGLErrors(GLenum (*nextError)())
{
    int count = 0;
    for (GLenum code = nextError(); code != GL_NO_ERROR; code = nextError()) {
        std::printf("OpenGL ERROR: %s.\n", GlErrorName(code));
        // A log read through a pipe or file stays complete even if the program is killed.
        std::fflush(stdout);
        ++count;
    }
    return count != 0;
}

bool CheckForOpenGLErrors()
{
    return ReportOpenGLErrors(NextDriverError);
}
