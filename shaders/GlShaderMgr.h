// GlShaderMgr: a process-wide library of named GLSL blocks. It reads block files,
// compiles blocks by name (once each) and prints the driver's compile and link logs.
#pragma once

// The registry and the file loader, which need no OpenGL.
#include "ShaderBlocks.h"

#include <GL/glew.h>

namespace GlShaderMgr {

// The shader object of the block called name, compiled on the first request and
// cached after a success. Returns 0, with the reason on standard error, when the name
// is empty or unknown, the block is a code block, or the compile fails.
GLuint CompileShader(const char* name);

// Return the object when it compiled (linked), else print the driver's log and return 0.
GLuint CheckCompileStatus(GLuint shader);
GLuint CheckLinkStatus(GLuint program);

}  // namespace GlShaderMgr
