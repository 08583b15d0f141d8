// The particle state in graphics memory and its initial grid.
#include "ParticleBuffers.h"

#include "ErrorReporter.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>

GLuint vaoIds[2] = {0, 0};
GLuint vboIds[2] = {0, 0};
GLuint tfoIds[2] = {0, 0};

namespace {

const float kGridPitch = 0.001f;  // distance between neighbouring particles, in NDC units

const void* FieldOffset(std::size_t offset)
{
    return reinterpret_cast<const void*>(offset);
}

}  // namespace

void WriteInitialParticles(ParticleRecord* records)
{
    records[0] = ParticleRecord{0.0f, 0.0f, 0.0f, 0.0f, -1};
    ParticleRecord* next = records + 1;
    for (int row = 0; row < kGridSide; ++row) {
        const float posY = (static_cast<float>(row) + 0.5f) * kGridPitch - 1.0f;
        for (int column = 0; column < kGridSide; ++column) {
            const float posX = (static_cast<float>(column) + 0.5f) * kGridPitch - 1.0f;
            *next = ParticleRecord{posX, posY, 0.0f, 0.0f, static_cast<int32_t>(next - records)};
            ++next;
        }
    }
}

void SetupParticleBuffers()
{
    glGenVertexArrays(2, vaoIds);
    glGenBuffers(2, vboIds);
    glGenTransformFeedbacks(2, tfoIds);
    const GLsizei stride = sizeof(ParticleRecord);
    for (int i = 0; i < 2; ++i) {
        glBindVertexArray(vaoIds[i]);
        glBindBuffer(GL_ARRAY_BUFFER, vboIds[i]);
        glBufferData(GL_ARRAY_BUFFER, kStateBytes, nullptr, GL_DYNAMIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, FieldOffset(offsetof(ParticleRecord, posX)));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, FieldOffset(offsetof(ParticleRecord, velX)));
        glEnableVertexAttribArray(1);
        glVertexAttribIPointer(2, 1, GL_INT, stride, FieldOffset(offsetof(ParticleRecord, vertID)));
        glEnableVertexAttribArray(2);
    }
    FillInitialParticles();
    for (int i = 0; i < 2; ++i) {
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, tfoIds[i]);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, vboIds[i]);
    }
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    CheckForOpenGLErrors();
}

bool FillInitialParticles()
{
    // The array lives only for this upload, so repeated resets do not pile up memory.
    std::unique_ptr<ParticleRecord[]> records(new (std::nothrow) ParticleRecord[kNumVertices]);
    if (!records) {
        std::printf("Cannot allocate %ld bytes for the initial particle state; the particle "
                    "buffer was left unchanged.\n",
                    static_cast<long>(kStateBytes));
        std::fflush(stdout);
        return false;
    }
    WriteInitialParticles(records.get());
    glBindBuffer(GL_ARRAY_BUFFER, vboIds[0]);
    glBufferData(GL_ARRAY_BUFFER, kStateBytes, records.get(), GL_DYNAMIC_DRAW);
    return true;
}
