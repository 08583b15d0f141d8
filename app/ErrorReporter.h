// Prints every pending OpenGL error as one console line.
#pragma once

#include <GL/glew.h>

// Name printed for an OpenGL error code; "Unknown OpenGL error" for a code without a name.
const char* GlErrorName(GLenum code);

// Prints "OpenGL ERROR: <name>." for each code nextError returns until it returns
// GL_NO_ERROR; true when there was at least one.
bool ReportOpenGLErrors(GLenum (*nextError)());

// Drains the driver's error queue the same way.
bool CheckForOpenGLErrors();
