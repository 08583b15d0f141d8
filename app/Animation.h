// Animation control: the frame pass that draws and advances the particles, and the
// keyboard and cursor handlers that steer it.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

extern bool runAnimation;    // the state advances each frame
extern bool singleStep;      // pause again after the next advancing frame
extern bool drawFromArrays;  // draw all kNumVertices with a plain array draw, not from the last capture
extern int currentBuffer;    // buffer read this frame; 1 - currentBuffer is written

// Draws the current buffer while transform feedback captures the next state into the
// other; swaps them when the animation runs.
void RenderFrame();

// Space runs or pauses, S single-steps, R resets, X and Escape close the window.
void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

// Hands the cursor position to the particle program as "mousePos".
void CursorPosCallback(GLFWwindow* window, double x, double y);
