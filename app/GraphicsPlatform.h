// What the desktop's OpenGL and the browser's WebGL 2 do differently, one function per
// difference. GraphicsPlatformDesktop.cpp serves desktop OpenGL, GraphicsPlatformWeb.cpp
// WebGL 2 (OpenGL ES 3.0) under Emscripten; CMake builds one of the two.
#pragma once

#include <GL/glew.h>

#include <string>

// The line that explains why the current context cannot run the program, or "" when
// it can; glewError is glewInit's result.
std::string DescribeContextShortfall(GLenum glewError);

// Lets the shader's gl_PointSize set the size of the points.
void EnablePointSizeFromShader();

// Draws every vertex that the transform feedback object captureId captured last frame.
void DrawCapturedParticles(GLuint captureId);

// Follows the upload of the initial state after a reset, which leaves buffer 0 bound to
// GL_ARRAY_BUFFER.
void FinishResetUpload();
