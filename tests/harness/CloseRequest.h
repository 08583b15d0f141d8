// The message a window manager's close button sends, sent to a window directly.
#pragma once

// Sends WM_DELETE_WINDOW to the X window of the display in $DISPLAY; false when it
// could not be sent.
bool SendCloseRequest(unsigned long window);
