// The particle state in graphics memory: two buffers that take turns as the source
// and the destination of each frame's transform feedback pass.
#pragma once

#include <GL/glew.h>

#include <cstdint>

// One particle as the vertex shader reads it and transform feedback writes it.
struct ParticleRecord {
    float posX;      // position in normalized device coordinates
    float posY;
    float velX;      // velocity in normalized device units per step
    float velY;
    int32_t vertID;  // 1 to kNumParticles for the grid particles, -1 for the extra vertex
};
static_assert(sizeof(ParticleRecord) == 20, "one record is 20 bytes with no padding");

constexpr int kGridSide = 2000;                        // particles per grid row and column
constexpr int kNumParticles = kGridSide * kGridSide;   // grid particles
constexpr int kNumVertices = kNumParticles + 1;        // the grid plus the extra vertex
constexpr GLsizeiptr kStateBytes = GLsizeiptr{kNumVertices} * GLsizeiptr{sizeof(ParticleRecord)};

extern GLuint vaoIds[2];  // vaoIds[i] reads vboIds[i]
extern GLuint vboIds[2];  // the two particle state buffers
extern GLuint tfoIds[2];  // tfoIds[i] writes into vboIds[i]

// Writes the initial state into records[0 .. kNumVertices): the extra vertex at rest
// at the centre, then the grid row by row, column fastest.
void WriteInitialParticles(ParticleRecord* records);

// Creates the vertex arrays, buffers and transform feedback objects and uploads the
// initial state into buffer 0.
void SetupParticleBuffers();

// Uploads the initial state into buffer 0, which stays bound to GL_ARRAY_BUFFER.
// When the temporary array cannot be allocated, says so and leaves the buffer as it
// was; returns whether the upload happened.
bool FillInitialParticles();
