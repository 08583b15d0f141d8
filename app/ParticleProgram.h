// The one OpenGL program that advances the particles by transform feedback and draws them.
#pragma once

#include <GL/glew.h>

extern GLuint particleProgram;   // linked from the blocks "vs1_SKD" and "fragmentShader_ColorOnly"
extern GLint runSimLocation;     // "RunSim": 1 while the animation runs
extern GLint mousePosLocation;   // "mousePos": the cursor in normalized device coordinates
extern GLint pointSizeLocation;  // "ParticlePointSize": point size in pixels

// Loads "Skitterdrift.glsl" from the working directory, compiles and links the
// particle program with its five captured outputs, makes it current and gives its
// uniforms their first values. Failures are printed and the program carries on.
void SetupParticleProgram();
