// The checker's context where GLFW is the one way to one: Windows, macOS, the browser.
#include "OffscreenContext.h"

bool MakeOffscreenContext(std::string& why)
{
    return MakeHiddenWindowContext(why);
}
