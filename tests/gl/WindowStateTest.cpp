// The window state that start-up sets against the real context: the viewport and the
// remembered sizes start from the framebuffer GLFW reports, whatever its size.
#include "GlTestContext.h"
#include "ParticleTestSupport.h"
#include "Startup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SizeCase {
    const char* label;
    int width, height;  // of the window's framebuffer when the state is set up
};

// 800 x 600 is the window as created; a display scaled by 125% or 150% gives the same
// window a larger framebuffer. The sizes stay within the virtual screen, since Windows
// will not make a window larger than the screen.
const SizeCase kSizes[] = {
    {"AsCreated", 800, 600},
    {"ScaledBy125Percent", 1000, 750},
    {"ScaledBy150Percent", 1200, 900},
};

class WindowStateTest : public ::testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override
    {
        window = TestWindow();
        ASSERT_NE(window, nullptr);
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    // Leaves the window and the remembered sizes at 800 x 600 for the next test.
    void TearDown() override
    {
        if (window == nullptr)
            return;
        glfwSetWindowSize(window, 800, 600);
        FramebufferSizeCallback(window, 800, 600);
        WindowSizeCallback(window, 800, 600);
    }

    GLFWwindow* window = nullptr;
};

TEST_P(WindowStateTest, ViewportAndRememberedSizesStartFromTheFramebuffer)
{
    const SizeCase& c = GetParam();
    // Another size first, so that a stale viewport or size cannot pass for the right one.
    FramebufferSizeCallback(window, 37, 23);
    WindowSizeCallback(window, 37, 23);
    glfwSetWindowSize(window, c.width, c.height);
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    ASSERT_EQ(width, c.width) << "the server did not resize the window";
    ASSERT_EQ(height, c.height) << "the server did not resize the window";

    ::testing::internal::CaptureStdout();
    SetupWindowState(window);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "set-up raised OpenGL errors";

    ExpectFramebufferState(c.width, c.height);
    // X11 and Windows measure the window in pixels, so its size is the framebuffer's.
    EXPECT_EQ(windowScreenWidth, c.width);
    EXPECT_EQ(windowScreenHeight, c.height);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Framebuffers, WindowStateTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
