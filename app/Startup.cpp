// The window, the OpenGL context and the main loop around the particle passes.
#include "Startup.h"

#include "Animation.h"
#include "DriverErrors.h"
#include "FeatureCheck.h"
#include "GraphicsPlatform.h"
#include "ParticleGrid.h"

#include <cstdio>

// Opens the window, decides whether its context can run the program, and drives the frame loop.
// CreateMainWindow, StartOpenGL and SetupWindowState must run in that order, since each needs what
// the one before made: first the window, then a current context with loaded entry points. The size
// callbacks keep the framebuffer size and the window size in these four variables, and
// CursorPosCallback reads them to map the cursor.
uint32_t windowWidth = 0;
uint32_t windowHeight = 0;
int windowScreenWidth = 0;
int windowScreenHeight = 0;

namespace {

const int kInitialWidth = 800;                   // window width at creation, in pixels
const int kInitialHeight = 600;                  // window height at creation, in pixels
const double kEventTimeout = 0.016666666666666666;  // longest wait for events, in seconds

// A driver string for printing; drivers may return null for a query they cannot answer.
const char* GlText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "(unknown)";
}

void PrintBanner()
{
    std::printf("Renderer: %s\n", GlText(GL_RENDERER));
    std::printf("OpenGL version supported %s\n", GlText(GL_VERSION));
    std::printf("Supported GLSL version is %s.\n", GlText(GL_SHADING_LANGUAGE_VERSION));
    std::printf("Using GLEW version %s.\n", reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)));
    std::printf("------------------------------\n");
    std::printf("%d many particles.\n", kNumParticles);
    std::printf("Press SPACE to toggle(off and on) running the animation.\n");
    std::printf("Press 's' or 'S' to single-step animation.\n");
    std::printf("Press 'r' or 'R' to reset the particles.\n");
    std::printf("Press ESCAPE to exit.\n");
    // Output to a pipe or file is held back in blocks, so the flush makes the banner appear before
    // the first frame.
    std::fflush(stdout);
}

}  // namespace

GLFWwindow* CreateMainWindow()
{
    glfwInit();
    GLFWwindow* window = glfwCreateWindow(kInitialWidth, kInitialHeight, "Skitterdrift", nullptr, nullptr);
    // A failed glfwInit ends up here too, because glfwCreateWindow returns null while GLFW is not
    // initialised.
    if (window == nullptr) {
        std::printf("Failed to create GLFW window!\n");
        std::fflush(stdout);
        glfwTerminate();
    }
    return window;
}

std::string DescribeMissingFeatures(GLenum glewError, bool hasOpenGL30, bool hasTransformFeedback2,
                                    const char* versionText)
{
    const char* glewFailure =
        GlewLoadedOpenGL(glewError) ? nullptr : reinterpret_cast<const char*>(glewGetErrorString(glewError));
    // The first argument is now a const char*, not a GLenum, so this calls the overload in
    // FeatureCheck.h and does not recurse.
    return DescribeMissingFeatures(glewFailure, hasOpenGL30, hasTransformFeedback2, versionText);
}

bool StartOpenGL(GLFWwindow* window)
{
    // glewInit looks up the entry points of the current context, so the context must be made
    // current first.
    glfwMakeContextCurrent(window);
    const GLenum glewError = glewInit();
    // Printed before the check, so a refused context still shows its renderer and version.
    PrintBanner();
    const ContextFeatures offered = QueryContextFeatures();
    const std::string missing = DescribeMissingFeatures(glewError, offered.hasOpenGL30,
                                                        offered.hasTransformFeedback2, offered.versionText);
    if (missing.empty())
        return true;
    std::printf("%s\n", missing.c_str());
    std::fflush(stdout);
    return false;
}

void SetupWindowState(GLFWwindow* window)
{
    glfwSetFramebufferSizeCallback(window, FramebufferSizeCallback);
    glfwSetKeyCallback(window, KeyCallback);
    glfwSetCursorPosCallback(window, CursorPosCallback);
    glfwSetWindowSizeCallback(window, WindowSizeCallback);
    // On a high-density display the 800 x 600 window has a larger framebuffer, and no
    // framebuffer-size event comes to say so until the window is resized.
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    FramebufferSizeCallback(window, framebufferWidth, framebufferHeight);
    // The cursor mapping needs both sizes: with a window 800 wide and a framebuffer 1600 wide,
    // cursor x 400 becomes pixel 800, which maps to about 0.0006, next to the centre.
    glfwGetWindowSize(window, &windowScreenWidth, &windowScreenHeight);
    // With this test on, RenderFrame has to clear the depth buffer each frame, or depths left from
    // the last one could reject new points.
    glEnable(GL_DEPTH_TEST);
    EnablePointSizeFromShader();
    CheckForOpenGLErrors();
}

void FramebufferSizeCallback(GLFWwindow*, int width, int height)
{
    glViewport(0, 0, width, height);
    // A height or width of 0 is stored as it comes; CursorToNdc then answers 0 for that axis.
    windowHeight = static_cast<uint32_t>(height);
    windowWidth = static_cast<uint32_t>(width);
}

void WindowSizeCallback(GLFWwindow*, int width, int height)
{
    windowScreenWidth = width;
    windowScreenHeight = height;
}

void RunMainLoop(GLFWwindow* window)
{
    while (!glfwWindowShouldClose(window)) {
        RenderFrame();
        glfwSwapBuffers(window);
        // Returns early when an event arrives. Without one the timeout still brings the next
        // frame, so the animation advances with no input, and a close request is seen before
        // another frame is drawn.
        glfwWaitEventsTimeout(kEventTimeout);
    }
}
