// The window, the OpenGL context and the main loop around the particle passes.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdint>
#include <string>

extern uint32_t windowWidth;   // framebuffer width in pixels, as last reported
extern uint32_t windowHeight;  // framebuffer height in pixels, as last reported
// The window's size in screen coordinates, as last reported. It differs from the
// framebuffer size on high-density displays, where the cursor comes in screen coordinates.
extern int windowScreenWidth;
extern int windowScreenHeight;

// Initialises GLFW and opens the 800 x 600 window "Skitterdrift". On failure prints
// the failure line, terminates GLFW and returns null.
GLFWwindow* CreateMainWindow();

// The line that explains why the context cannot run the program, or "" when it can
// (FeatureCheck.h), for glewInit's result glewError. What the context offers decides,
// once GLEW has loaded OpenGL (GlewLoadedOpenGL); any other failure of GLEW refuses in
// GLEW's own words. versionText is the context's GL_VERSION string, or null.
std::string DescribeMissingFeatures(GLenum glewError, bool hasOpenGL30, bool hasTransformFeedback2,
                                    const char* versionText);

// Makes the window's context current, loads the OpenGL entry points and prints the
// banner and key help. Returns false, after printing what the context lacks, when it
// cannot run the program (no OpenGL 3.0 or no GL_ARB_transform_feedback2).
bool StartOpenGL(GLFWwindow* window);

// Registers the input callbacks, sets the viewport to the framebuffer's size as GLFW
// reports it now, remembers that size and enables the fixed OpenGL state.
void SetupWindowState(GLFWwindow* window);

// Keeps the viewport and the remembered size in step with the framebuffer.
void FramebufferSizeCallback(GLFWwindow* window, int width, int height);

// Remembers the window's size in screen coordinates. GLFW reports it from the same
// event as the framebuffer size, so the two remembered sizes always belong together.
void WindowSizeCallback(GLFWwindow* window, int width, int height);

// Draws, presents and waits at most a sixtieth of a second for events, until the
// window is asked to close.
void RunMainLoop(GLFWwindow* window);
