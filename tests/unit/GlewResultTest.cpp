// glewInit's results as the start-up line reads them: which ones have loaded OpenGL, so
// that what the context offers decides, and GLEW's own words for the others. These need
// GLEW's library, though no context.
#include "FeatureCase.h"
#include "Startup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Case = FeatureCase<GLenum>;

class MissingFeatures : public ::testing::TestWithParam<Case> {};

TEST_P(MissingFeatures, DescribesWhatTheContextLacks)
{
    const Case& c = GetParam();
    EXPECT_EQ(DescribeMissingFeatures(c.glewResult, c.hasOpenGL30, c.hasTransformFeedback2,
                                      c.versionText),
              c.message);
}

INSTANTIATE_TEST_SUITE_P(
    DescribeMissingFeatures, MissingFeatures,
    ::testing::Values(
        // GLEW built for GLX under an EGL context (Wayland): OpenGL is loaded, only GLX
        // is not, so what the context offers decides.
        Case{"egl_context_glx_glew", GLEW_ERROR_NO_GLX_DISPLAY, true, true,
             "4.5 (Compatibility Profile) Mesa 25.0.7-2+deb13u1", ""},
        Case{"egl_context_glx_glew_no_transform_feedback2", GLEW_ERROR_NO_GLX_DISPLAY, true,
             false, "3.3 Mesa 25.0.7-2+deb13u1",
             kNeeds + "GL_ARB_transform_feedback2; it offers OpenGL 3.3 Mesa 25.0.7-2+deb13u1."},
        Case{"egl_context_glx_glew_opengl_21", GLEW_ERROR_NO_GLX_DISPLAY, false, false,
             "2.1 Mesa 25.0.7-2+deb13u1",
             kNeeds + "OpenGL 3.0 and GL_ARB_transform_feedback2; it offers OpenGL 2.1 "
                      "Mesa 25.0.7-2+deb13u1."},
        // An old GLX is a failure of GLEW like any other.
        Case{"old_glx", GLEW_ERROR_GLX_VERSION_11_ONLY, true, true, "4.5",
             kNeedsBut +
                 "GLEW failed to initialise (GLX 1.2 and up are not supported); the "
             "context offers OpenGL 4.5."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DescribeMissingFeaturesGlew, QuotesGlewsOwnErrorString)
{
    const std::string glewText =
        reinterpret_cast<const char*>(glewGetErrorString(GLEW_ERROR_NO_GL_VERSION));
    ASSERT_FALSE(glewText.empty());
    const std::string message =
        DescribeMissingFeatures(GLEW_ERROR_NO_GL_VERSION, true, true, "4.5");
    EXPECT_NE(message.find("(" + glewText + ")"), std::string::npos) << message;
}

}  // namespace
