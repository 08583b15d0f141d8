// A hidden window with a current OpenGL context, shared by the tests of one process.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

// The window of this process, created hidden at 800 x 600 on first use, with its
// context current and the OpenGL entry points loaded as the program loads them.
// Fails the calling test when there is no display or the context cannot run the program.
GLFWwindow* TestWindow();
