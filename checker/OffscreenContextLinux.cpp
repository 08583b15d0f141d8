// The checker's context on Linux: GLFW's hidden window where there is a display, and
// else, or where that fails, EGL's surfaceless context (EGL_MESA_platform_surfaceless),
// which Mesa gives without any display server, as on a build server or over ssh.
#include "OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

namespace {

bool MakeSurfacelessContext(std::string& why)
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (clientExtensions == nullptr || std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") == nullptr ||
        getPlatformDisplay == nullptr) {
        why = "EGL: no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return false;
    }
    const EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        why = "EGL: the surfaceless display does not initialise";
        return false;
    }
    // Any kind of surface, or none: the context draws nowhere.
    const EGLint wanted[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // No attributes: OpenGL's default context, the compatibility profile, as GLFW's
    // defaults give the program.
    EGLContext context = EGL_NO_CONTEXT;
    if (eglBindAPI(EGL_OPENGL_API) == EGL_TRUE && eglChooseConfig(display, wanted, &config, 1, &configs) == EGL_TRUE &&
        configs > 0)
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        why = "EGL: no OpenGL context without a surface";
        eglTerminate(display);
        return false;
    }
    return true;
}

}  // namespace

// A display server to make GLFW's window on: an X server, or a Wayland compositor.
bool HasDisplay()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool MakeOffscreenContext(std::string& why)
{
    // Without a display, GLFW 3.4 looks for a Wayland compositor all the same, and
    // libwayland says on standard error, among the checker's lines, that it found no
    // runtime folder; the surfaceless context needs no display.
    std::string windowFailure = "GLFW: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    if (HasDisplay() && MakeHiddenWindowContext(windowFailure))
        return true;
    std::string surfacelessFailure;
    if (MakeSurfacelessContext(surfacelessFailure))
        return true;
    why = windowFailure + "; " + surfacelessFailure;
    return false;
}
