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
    particleProgram = LinkParticleProgram();

    // kParticleUniforms holds RunSim, mousePos and ParticlePointSize, in this order.
    runSimLocation = glGetUniformLocation(particleProgram, kParticleUniforms[0].name);
    mousePosLocation = glGetUniformLocation(particleProgram, kParticleUniforms[1].name);
    pointSizeLocation = glGetUniformLocation(particleProgram, kParticleUniforms[2].name);

    glUseProgram(particleProgram);
    glUniform1i(runSimLocation, 0);
    glUniform2f(mousePosLocation, 0.0f, 0.0f);
    glUniform1i(pointSizeLocation, PointSizeForGrid(kGridSide));
    CheckForOpenGLErrors();
}

GLuint LinkParticleProgram()
{
    const GLuint vertexShader = GlShaderMgr::CompileShader(kVertexBlockName);
    const GLuint fragmentShader = GlShaderMgr::CompileShader(kFragmentBlockName);

    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glTransformFeedbackVaryings(program, 5, kCapturedOutputs, GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(program);
    GlShaderMgr::CheckLinkStatus(program);
    return program;
}
