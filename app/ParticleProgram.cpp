// The one OpenGL program that advances the particles by transform feedback and draws them.
#include "ParticleProgram.h"

#include "DriverErrors.h"
#include "GlShaderMgr.h"
#include "ParticleGrid.h"

// Builds the program once at start-up and keeps its name and uniform locations for the frame pass
// and the input handlers. A location of -1 means that the linked program has no such active
// uniform, and OpenGL ignores values set through it.
GLuint particleProgram = 0;
GLint runSimLocation = -1;
GLint mousePosLocation = -1;
GLint pointSizeLocation = -1;

namespace {

// Captured vertex outputs, in the field order of ParticleRecord.
const GLchar* const kCapturedOutputs[] = {"posX", "posY", "velX", "velY", "vertID"};

}  // namespace

void SetupParticleProgram()
{
    GlShaderMgr::LoadShaderSource("Skitterdrift.glsl");
    const GLuint vertexShader = GlShaderMgr::CompileShader("vs1_SKD");
    const GLuint fragmentShader = GlShaderMgr::CompileShader("fragmentShader_ColorOnly");

    particleProgram = glCreateProgram();
    glAttachShader(particleProgram, vertexShader);
    glAttachShader(particleProgram, fragmentShader);
    // Linking fixes the captured outputs, so they must be named before it. Interleaving writes
    // them as one record per vertex, which has to match the layout of ParticleRecord.
    glTransformFeedbackVaryings(particleProgram, 5, kCapturedOutputs, GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(particleProgram);
    GlShaderMgr::CheckLinkStatus(particleProgram);

    runSimLocation = glGetUniformLocation(particleProgram, "RunSim");
    mousePosLocation = glGetUniformLocation(particleProgram, "mousePos");
    pointSizeLocation = glGetUniformLocation(particleProgram, "ParticlePointSize");

    // glUniform calls act on the current program, so this comes first; RunSim 0 matches
    // runAnimation's initial false.
    glUseProgram(particleProgram);
    glUniform1i(runSimLocation, 0);
    glUniform2f(mousePosLocation, 0.0f, 0.0f);
    // For 2000 a side the size drops from 9 by one per halving and stops at 1.
    glUniform1i(pointSizeLocation, PointSizeForGrid(kGridSide));
    CheckForOpenGLErrors();
}
