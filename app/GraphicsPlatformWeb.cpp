// WebGL 2 in the browser, which is OpenGL ES 3.0 with a few rules of its own.
#include "GraphicsPlatform.h"

#include "ParticleGrid.h"

#include <cstring>

bool GlewLoadedOpenGL(GLenum glewError)
{
    return glewError == GLEW_OK;
}

ContextFeatures QueryContextFeatures()
{
    // Emscripten's GLEW reports no desktop version or extension flags. OpenGL ES 3.0,
    // which a WebGL 2 context is, has transform feedback objects, interleaved capture
    // and integer attributes: all that the program needs.
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool isES3 = versionText != nullptr && std::strncmp(versionText, "OpenGL ES 3", 11) == 0;
    return ContextFeatures{isES3, isES3, versionText};
}

void EnablePointSizeFromShader()
{
    // WebGL always takes the point size from the shader and knows no switch for it.
}

void DrawCapturedParticles(GLuint)
{
    // WebGL has no draw from a capture. Every vertex is captured each frame, so the
    // capture holds kNumVertices points.
    glDrawArrays(GL_POINTS, 0, kNumVertices);
}

void FinishResetUpload()
{
    // WebGL refuses to capture into a buffer that is bound anywhere else.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
