// Desktop OpenGL: GLEW tells what the context offers, and a capture is drawn as it was
// captured.
#include "GraphicsPlatform.h"

#include "Startup.h"

std::string DescribeContextShortfall(GLenum glewError)
{
    return DescribeMissingFeatures(glewError, GLEW_VERSION_3_0, GLEW_ARB_transform_feedback2,
                                   reinterpret_cast<const char*>(glGetString(GL_VERSION)));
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
