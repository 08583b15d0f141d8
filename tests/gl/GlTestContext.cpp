// A hidden window with a current OpenGL context, shared by the tests of one process.
#include "GlTestContext.h"

#include "Startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Mesa falls back to another driver without a word when the one GALLIUM_DRIVER names
// cannot start; the renderer string, which begins with the driver's name, tells.
void ExpectTheDriverAskedFor()
{
    const char* asked = std::getenv("GALLIUM_DRIVER");
    if (asked == nullptr || *asked == '\0')
        return;
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const std::string name = renderer ? reinterpret_cast<const char*>(renderer) : "";
    EXPECT_EQ(name.compare(0, std::strlen(asked), asked), 0)
        << "GALLIUM_DRIVER asks for " << asked << " but the renderer is \"" << name << "\"";
}

}  // namespace

GLFWwindow* TestWindow()
{
    static GLFWwindow* window = nullptr;
    if (window == nullptr) {
        EXPECT_EQ(glfwInit(), GLFW_TRUE) << "no X display: run under scripts/with-virtual-display";
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(800, 600, "Skitterdrift tests", nullptr, nullptr);
        EXPECT_NE(window, nullptr) << "cannot create a window with an OpenGL context";
        if (window == nullptr)
            return nullptr;
        ::testing::internal::CaptureStdout();  // the banner is not the test's business
        const bool usable = StartOpenGL(window);
        const std::string banner = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(usable) << banner;
        ExpectTheDriverAskedFor();
    }
    glfwMakeContextCurrent(window);
    return window;
}
