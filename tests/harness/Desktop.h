// The desktop an end-to-end test drives the program on: finding its window, real key
// and pointer events, resizing, the close request and pictures of the window. One
// implementation a desktop, chosen by the environment the test runs in: an X server
// (DISPLAY, as scripts/with-virtual-display gives) or a Wayland compositor
// (WAYLAND_DISPLAY without DISPLAY, as scripts/lib/with-wayland-display gives).
#pragma once

#include "Picture.h"

#include <memory>
#include <string>

class Desktop {
public:
    virtual ~Desktop() = default;

    // "X11" or "Wayland", for notes.
    virtual std::string Name() const = 0;
    // Looks once for the program's visible window; when found, gives it the keyboard
    // focus and returns true.
    virtual bool FindWindow() = 0;
    // False when the display server no longer answers.
    virtual bool Answers() = 0;
    // A real key press and release, by X key name ("space", "s", "S", "Escape"); a
    // capital letter is typed with Shift. An empty result, or what went wrong.
    virtual std::string Key(const std::string& keyName) = 0;
    // Moves the real pointer to (x, y) of the window, in the window's own coordinates
    // (screen coordinates, which are framebuffer pixels unless the display is scaled).
    virtual std::string MovePointer(int x, int y) = 0;
    // Resizes the window to width x height in the window's coordinates.
    virtual std::string Resize(int width, int height) = 0;
    // Asks the window to close, as a window manager's close button does.
    virtual std::string RequestClose() = 0;
    // The window's content now, in framebuffer pixels; empty when it cannot be read.
    virtual Picture Screenshot() = 0;
    // The X window id, or 0 on a desktop without one.
    virtual unsigned long XWindow() const { return 0; }
    // The factor from the window's coordinates to its framebuffer pixels.
    virtual double Scale() = 0;
};

// True when the tests run on a Wayland desktop.
bool OnWayland();
// The desktop of the test's environment.
std::unique_ptr<Desktop> OpenDesktop();

// The X11 desktop, always available where the tests are built.
std::unique_ptr<Desktop> OpenX11Desktop();
// The Wayland desktop: a compositor that sway's IPC (SWAYSOCK) controls.
std::unique_ptr<Desktop> OpenWaylandDesktop();
