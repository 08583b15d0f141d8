// The checker's own OpenGL context, which shows no window. How it is made depends on
// the platform: OffscreenContextLinux.cpp tries GLFW's hidden window and then EGL's
// surfaceless context (for a machine without a display, such as a build server);
// OffscreenContextPortable.cpp, for every other platform and the browser, GLFW alone.
#pragma once

#include <string>

// Makes a context current on this thread, with the windowing library's defaults as the
// program gets them, so that the blocks compile as they do for the program. False, with
// what was tried and why it failed in why, when none can be made.
bool MakeOffscreenContext(std::string& why);

// The hidden GLFW window's context, which MakeOffscreenContext tries first.
bool MakeHiddenWindowContext(std::string& why);
