// What the desktop's OpenGL and the browser's WebGL 2 do differently, one function per
// difference. GraphicsPlatformDesktop.cpp serves desktop OpenGL, GraphicsPlatformWeb.cpp
// WebGL 2 (OpenGL ES 3.0) under Emscripten; CMake builds one of the two.
#pragma once

#include <GL/glew.h>

// What the current context offers of what the program needs.
struct ContextFeatures {
    bool hasOpenGL30;            // OpenGL 3.0, or a context that serves for it
    bool hasTransformFeedback2;  // GL_ARB_transform_feedback2, or a context that serves for it
    const char* versionText;     // the context's GL_VERSION string, or null when it gives none
};

// True when glewInit's result says that the OpenGL entry points and feature flags are
// loaded: GLEW_OK, or on the desktop the failure of only the window-system part that
// this program does not use (no GLX display under an EGL context, as on Wayland).
bool GlewLoadedOpenGL(GLenum glewError);

// What the current context offers, asked once GLEW is initialised.
ContextFeatures QueryContextFeatures();

// Lets the shader's gl_PointSize set the size of the points.
void EnablePointSizeFromShader();

// Draws every vertex that the transform feedback object captureId captured last frame.
void DrawCapturedParticles(GLuint captureId);

// Follows the upload of the initial state after a reset, which leaves buffer 0 bound to
// GL_ARRAY_BUFFER.
void FinishResetUpload();
