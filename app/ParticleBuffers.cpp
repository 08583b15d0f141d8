// The particle state in graphics memory and the upload of its initial grid.
#include "ParticleBuffers.h"

#include "DriverErrors.h"
#include "StagingArray.h"

#include <cstddef>
#include <cstdio>

// Each of the two state buffers has a vertex array that reads it and a transform feedback object
// that writes it, so a frame can read one while filling the other. SetupParticleBuffers needs a
// current context with its entry points loaded, and records these links once. FillInitialParticles
// then fills buffer 0 only, at start-up and on each reset.
GLuint vaoIds[2] = {0, 0};
GLuint vboIds[2] = {0, 0};
GLuint tfoIds[2] = {0, 0};

namespace {

// OpenGL takes the byte offset into the bound buffer in the form of a pointer; velX, after two
// floats, is at 8.
const void* FieldOffset(std::size_t offset)
{
    return reinterpret_cast<const void*>(offset);
}

}  // namespace

void SetupParticleBuffers()
{
    glGenVertexArrays(2, vaoIds);
    glGenBuffers(2, vboIds);
    glGenTransformFeedbacks(2, tfoIds);
    const GLsizei stride = sizeof(ParticleRecord);
    for (int i = 0; i < 2; ++i) {
        glBindVertexArray(vaoIds[i]);
        // The attribute calls below store the buffer bound here in the bound vertex array, so both
        // binds must come first.
        glBindBuffer(GL_ARRAY_BUFFER, vboIds[i]);
        glBufferData(GL_ARRAY_BUFFER, kStateBytes, nullptr, GL_DYNAMIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, FieldOffset(offsetof(ParticleRecord, posX)));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, FieldOffset(offsetof(ParticleRecord, velX)));
        glEnableVertexAttribArray(1);
        // The integer variant hands vertID over unconverted; glVertexAttribPointer would turn it
        // into a float.
        glVertexAttribIPointer(2, 1, GL_INT, stride, FieldOffset(offsetof(ParticleRecord, vertID)));
        glEnableVertexAttribArray(2);
    }
    FillInitialParticles();
    for (int i = 0; i < 2; ++i) {
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, tfoIds[i]);
        // The bound transform feedback object remembers this binding, so RenderFrame binds only
        // the object.
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, vboIds[i]);
    }
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    CheckForOpenGLErrors();
}

bool FillInitialParticles()
{
    const StagingArray staging;
    if (staging.Records() == nullptr) {
        std::printf("Cannot allocate %ld bytes for the initial particle state; the particle "
                    "buffer was left unchanged.\n",
                    static_cast<long>(kStateBytes));
        std::fflush(stdout);
        return false;
    }
    WriteInitialParticles(staging.Records());
    glBindBuffer(GL_ARRAY_BUFFER, vboIds[0]);
    // The data is copied during this call, so staging may be freed on return. The buffer keeps its
    // name, so the objects that refer to it stay valid.
    glBufferData(GL_ARRAY_BUFFER, kStateBytes, staging.Records(), GL_DYNAMIC_DRAW);
    return true;
}
