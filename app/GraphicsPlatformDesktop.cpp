// Desktop OpenGL: GLEW tells what the context offers, and a capture is drawn as it was
// captured.
#include "GraphicsPlatform.h"

bool GlewLoadedOpenGL(GLenum glewError)
{
    if (glewError == GLEW_OK)
        return true;
#ifdef GLEW_ERROR_NO_GLX_DISPLAY
    // GLEW built for GLX, as Linux distributions ship it, loads the OpenGL entry points
    // and feature flags first and the GLX ones after. Under an EGL context, which GLFW
    // makes on Wayland, there is no GLX display, so only that second part fails; the
    // program uses nothing of GLX.
    if (glewError == GLEW_ERROR_NO_GLX_DISPLAY)
        return true;
#endif
    return false;
}

ContextFeatures QueryContextFeatures()
{
    return ContextFeatures{GLEW_VERSION_3_0 != 0, GLEW_ARB_transform_feedback2 != 0,
                           reinterpret_cast<const char*>(glGetString(GL_VERSION))};
}

void EnablePointSizeFromShader()
{
    glEnable(GL_PROGRAM_POINT_SIZE);
}

void DrawCapturedParticles(GLuint captureId)
{
    glDrawTransformFeedback(GL_POINTS, captureId);
}

void FinishResetUpload()
{
    // Desktop OpenGL captures into a buffer that is still bound to GL_ARRAY_BUFFER, so
    // buffer 0 stays bound as the upload left it.
}
