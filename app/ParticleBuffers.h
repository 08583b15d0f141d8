// The particle state in graphics memory: two buffers that take turns as the source
// and the destination of each frame's transform feedback pass.
#pragma once

#include "ParticleGrid.h"

#include <GL/glew.h>

extern GLuint vaoIds[2];  // vaoIds[i] reads vboIds[i]
extern GLuint vboIds[2];  // the two particle state buffers
extern GLuint tfoIds[2];  // tfoIds[i] writes into vboIds[i]

// Creates the vertex arrays, buffers and transform feedback objects and uploads the
// initial state into buffer 0.
void SetupParticleBuffers();

// Uploads the initial state into buffer 0, which stays bound to GL_ARRAY_BUFFER.
// When the temporary array cannot be allocated, says so and leaves the buffer as it
// was; returns whether the upload happened.
bool FillInitialParticles();
