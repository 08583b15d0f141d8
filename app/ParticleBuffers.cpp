// The particle state in graphics memory and its initial grid.
#include "ParticleBuffers.h"

#include "ErrorReporter.h"
#include "StagingArray.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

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
    // Every row has the same column positions: compute them once.
    float columnX[kGridSide];
    for (int column = 0; column < kGridSide; ++column)
        columnX[column] = (static_cast<float>(column) + 0.5f) * kGridPitch - 1.0f;
    records[0] = ParticleRecord{0.0f, 0.0f, 0.0f, 0.0f, -1};
    int32_t vertID = 1;
    for (int row = 0; row < kGridSide; ++row) {
        const float posY = (static_cast<float>(row) + 0.5f) * kGridPitch - 1.0f;
        ParticleRecord* rowRecords = records + vertID;
        for (int column = 0; column < kGridSide; ++column)
            rowRecords[column] = ParticleRecord{columnX[column], posY, 0.0f, 0.0f, vertID + column};
        vertID += kGridSide;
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
    glBufferData(GL_ARRAY_BUFFER, kStateBytes, staging.Records(), GL_DYNAMIC_DRAW);
    return true;
}
