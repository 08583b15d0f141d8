// The particle program as the driver holds it: linked, current, capturing one
// particle record per vertex, with its uniforms at their first values.
#include "ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using ParticleProgramTest = ParticleAppTest;

// Checks the program through driver queries alone, without drawing. Captured outputs and vertex
// inputs must describe the same 20-byte record, since the same buffers are written by transform
// feedback and read through the vertex arrays.
TEST_F(ParticleProgramTest, IsLinkedCurrentAndCapturesOneRecordPerVertex)
{
    GLint linked = GL_FALSE;
    glGetProgramiv(particleProgram, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), particleProgram);
    GLint attached = 0;
    glGetProgramiv(particleProgram, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);

    GLint mode = 0;
    GLint count = 0;
    glGetProgramiv(particleProgram, GL_TRANSFORM_FEEDBACK_BUFFER_MODE, &mode);
    glGetProgramiv(particleProgram, GL_TRANSFORM_FEEDBACK_VARYINGS, &count);
    // Interleaved mode packs the outputs one after another into a single buffer, in the order
    // listed below: four floats and an int make 5 x 4 = 20 bytes. Separate mode would need one
    // buffer binding per output.
    EXPECT_EQ(mode, GL_INTERLEAVED_ATTRIBS);
    struct Varying {
        const char* name;
        GLenum type;
    };
    const Varying expected[] = {
        {"posX", GL_FLOAT}, {"posY", GL_FLOAT}, {"velX", GL_FLOAT}, {"velY", GL_FLOAT}, {"vertID", GL_INT},
    };
    // Stops the test on a different count, since the loop asks for indices 0 to 4 and an index
    // beyond the count raises an OpenGL error.
    ASSERT_EQ(count, 5);
    for (GLuint i = 0; i < 5; ++i) {
        SCOPED_TRACE("captured output " + std::to_string(i));
        char name[64] = {};
        GLsizei length = 0;
        GLsizei size = 0;
        GLenum type = 0;
        glGetTransformFeedbackVarying(particleProgram, i, sizeof name, &length, &size, &type, name);
        EXPECT_STREQ(name, expected[i].name);
        EXPECT_EQ(size, 1);
        EXPECT_EQ(type, expected[i].type);
    }

    // The program binds no attribute names: the shader itself must put the record's
    // fields at locations 0, 1 and 2, whatever it calls them.
    GLint attributes = 0;
    glGetProgramiv(particleProgram, GL_ACTIVE_ATTRIBUTES, &attributes);
    std::map<GLint, GLenum> typeAtLocation;
    for (GLint i = 0; i < attributes; ++i) {
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(particleProgram, GLuint(i), sizeof name, nullptr, &size, &type, name);
        // Built-in inputs such as gl_VertexID can be listed as active too. They have no location,
        // so they would enter the map under -1 and spoil the comparison.
        if (std::string(name).rfind("gl_", 0) != 0)
            typeAtLocation[glGetAttribLocation(particleProgram, name)] = type;
    }
    const std::map<GLint, GLenum> recordLayout = {{0, GL_FLOAT_VEC2}, {1, GL_FLOAT_VEC2}, {2, GL_INT}};
    EXPECT_EQ(typeAtLocation, recordLayout);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ParticleProgramTest, UniformsHoldTheirFirstValues)
{
    struct Uniform {
        const char* name;
        GLint location;
        GLenum type;
    };
    const Uniform uniforms[] = {
        {"RunSim", runSimLocation, GL_INT},
        {"mousePos", mousePosLocation, GL_FLOAT_VEC2},
        {"ParticlePointSize", pointSizeLocation, GL_INT},
    };
    for (const Uniform& u : uniforms) {
        SCOPED_TRACE(u.name);
        // A location of -1 means that the linked program has no such active uniform, and glUniform
        // calls on -1 are ignored without an error.
        EXPECT_NE(u.location, -1);
        EXPECT_EQ(glGetUniformLocation(particleProgram, u.name), u.location);
        GLuint index = GL_INVALID_INDEX;
        // An active uniform's index is not its location, and glGetActiveUniform takes the index,
        // so it is looked up by name first.
        glGetUniformIndices(particleProgram, 1, &u.name, &index);
        ASSERT_NE(index, GL_INVALID_INDEX);
        GLint size = 0;
        GLenum type = 0;
        char name[64] = {};
        glGetActiveUniform(particleProgram, index, sizeof name, nullptr, &size, &type, name);
        EXPECT_EQ(type, u.type);
    }

    EXPECT_EQ(RunSimUniform(), 0);
    // Neither first value is -7, so a query that writes nothing fails the checks instead of
    // passing by chance.
    float mouse[2] = {-7.0f, -7.0f};
    MousePosUniform(mouse);
    EXPECT_EQ(mouse[0], 0.0f);
    EXPECT_EQ(mouse[1], 0.0f);
    GLint pointSize = -1;
    glGetUniformiv(particleProgram, pointSizeLocation, &pointSize);
    EXPECT_EQ(pointSize, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
