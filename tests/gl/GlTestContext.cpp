// A hidden window with a current OpenGL context, shared by the tests of one process.
#include "GlTestContext.h"

#include "Startup.h"

#include <gtest/gtest.h>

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
    }
    glfwMakeContextCurrent(window);
    return window;
}
