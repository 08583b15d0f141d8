// What a test that runs on X11 alone, as the soak test does, asks of the X server
// beside the Desktop interface. Free of Xlib's names, which clash with GoogleTest's.
#pragma once

#include <string>

// The program's visible window: a viewable window titled "Skitterdrift"; 0 when there
// is none, or the display in $DISPLAY cannot be opened.
unsigned long X11FindProgramWindow();

// The size of the X screen in pixels; false when the display cannot be opened.
bool X11ScreenSize(int& width, int& height);

// The window's size as the X server has it; false when the window cannot be read.
bool X11WindowSize(unsigned long window, int& width, int& height);

// True when a window manager runs on the display: a client has taken the redirection
// of the root window's children, which only one client at a time can hold.
bool X11WindowManagerRuns();

// Moves the real pointer to (x, y) of the screen, as a mouse does. Empty, or what went
// wrong.
std::string X11MovePointerOnScreen(int x, int y);
