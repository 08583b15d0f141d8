// The one OpenGL program that advances the particles by transform feedback and draws them.
#pragma once

#include <GL/glew.h>

extern GLuint particleProgram;   // linked from the blocks "vs1_SKD" and "fragmentShader_ColorOnly"
extern GLint runSimLocation;     // "RunSim": 1 while the animation runs
extern GLint mousePosLocation;   // "mousePos": the cursor in normalized device coordinates
extern GLint pointSizeLocation;  // "ParticlePointSize": point size in pixels

// The blocks of the shader file that the program compiles, by name.
inline constexpr const char* kVertexBlockName = "vs1_SKD";
inline constexpr const char* kFragmentBlockName = "fragmentShader_ColorOnly";

// What the program hands the particle program, which a shader file must take as it is
// given: the uniforms it sets, by name and type, and the vertex inputs that
// SetupParticleBuffers feeds from ParticleRecord, by location.
struct ParticleUniform {
    const char* name;
    GLenum type;       // as the glUniform call that sets it needs: GL_INT or GL_FLOAT_VEC2
};
inline constexpr ParticleUniform kParticleUniforms[] = {
    {"RunSim", GL_INT}, {"mousePos", GL_FLOAT_VEC2}, {"ParticlePointSize", GL_INT}};
struct ParticleInput {
    GLint location;
    bool integer;      // fed as integers (glVertexAttribIPointer), else as floats
    const char* what;  // the fields of ParticleRecord it carries
};
inline constexpr ParticleInput kParticleInputs[] = {
    {0, false, "posX, posY"}, {1, false, "velX, velY"}, {2, true, "vertID"}};

// Loads "Skitterdrift.glsl" from the working directory, compiles and links the
// particle program with its five captured outputs, makes it current and gives its
// uniforms their first values. Failures are printed and the program carries on.
void SetupParticleProgram();

// Compiles the blocks "vs1_SKD" and "fragmentShader_ColorOnly" of the loaded shader
// files, links them into a new program with the five captured outputs in the order of
// ParticleRecord, and checks the link (GlShaderMgr::CheckLinkStatus prints the log of a
// failure). Returns the program object, linked or not.
GLuint LinkParticleProgram();
