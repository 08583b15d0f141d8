// Which desktop the end-to-end tests drive: Wayland where only a Wayland display is
// given, as GLFW then has nothing but Wayland to open its window on; X11 otherwise.
#include "Desktop.h"

#include <cstdlib>

namespace {

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool OnWayland()
{
    return Set("WAYLAND_DISPLAY") && !Set("DISPLAY");
}

std::unique_ptr<Desktop> OpenDesktop()
{
    return OnWayland() ? OpenWaylandDesktop() : OpenX11Desktop();
}
