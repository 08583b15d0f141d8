// Prints every OpenGL error that an error queue holds as one console line. The queue is
// passed in, so that this needs no OpenGL: DriverErrors.h feeds it the driver's.
#pragma once

#include <cstdint>

// Name printed for an OpenGL error code; "Unknown OpenGL error" for a code without a name.
const char* GlErrorName(uint32_t code);

// Prints "OpenGL ERROR: <name>." for each code nextError returns until it returns
// GL_NO_ERROR (0); true when there was at least one.
bool ReportOpenGLErrors(uint32_t (*nextError)());
