// Minimising and restoring a window as an X window manager does it, for the test's X
// server that runs none. Kept apart from the test code, since Xlib's macros clash with
// GoogleTest's names.
#pragma once

// Marks the window iconic (WM_STATE) and unmaps it. False when the display in $DISPLAY
// cannot be opened.
bool MinimiseWindow(unsigned long window);
// Maps the window again and marks it normal. False when the display cannot be opened.
bool RestoreWindow(unsigned long window);
