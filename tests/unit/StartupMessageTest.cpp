// The line that explains why an OpenGL context cannot run the program.
#include "Startup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct FeatureCase {
    const char* label;
    GLenum glewError;
    bool hasOpenGL30;
    bool hasTransformFeedback2;
    const char* versionText;
    std::string message;
};

// Printed as its label, which keeps test names and failure messages readable.
void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.label; }

class MissingFeatures : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(MissingFeatures, DescribesWhatTheContextLacks)
{
    const FeatureCase& c = GetParam();
    EXPECT_EQ(DescribeMissingFeatures(c.glewError, c.hasOpenGL30, c.hasTransformFeedback2,
                                      c.versionText),
              c.message);
}

const std::string kNeedsBut =
    "Cannot run: this program needs OpenGL 3.0 with GL_ARB_transform_feedback2, but ";
const std::string kNeeds = kNeedsBut + "the context lacks ";

INSTANTIATE_TEST_SUITE_P(
    DescribeMissingFeatures, MissingFeatures,
    ::testing::Values(
        FeatureCase{"everything_present", GLEW_OK, true, true, "4.5 (Compatibility Profile) Mesa 22.3.6", ""},
        FeatureCase{"no_opengl_30", GLEW_OK, false, true, "2.1 Mesa 22.3.6",
                    kNeeds + "OpenGL 3.0; it offers OpenGL 2.1 Mesa 22.3.6."},
        FeatureCase{"no_transform_feedback2", GLEW_OK, true, false, "3.3 Mesa 22.3.6",
                    kNeeds +
                        "GL_ARB_transform_feedback2; it offers OpenGL 3.3 Mesa 22.3.6."},
        FeatureCase{"neither", GLEW_OK, false, false, "2.1 Mesa 22.3.6",
                    kNeeds +
                        "OpenGL 3.0 and GL_ARB_transform_feedback2; it offers OpenGL 2.1 "
                        "Mesa 22.3.6."},
        FeatureCase{"glew_failed", GLEW_ERROR_NO_GL_VERSION, false, false, nullptr,
                    kNeedsBut +
                        "GLEW failed to initialise (Missing GL version); the context "
                    "reports no OpenGL version."},
        FeatureCase{"no_version_text", GLEW_OK, false, true, nullptr,
                    kNeeds + "OpenGL 3.0; it reports no OpenGL version."},
        // A failed initialisation leaves the feature flags meaningless: they are not used.
        FeatureCase{"glew_failed_flags_ignored", GLEW_ERROR_GL_VERSION_10_ONLY, true, true, "1.0",
                    kNeedsBut +
                        "GLEW failed to initialise (GL 1.1 and up are not supported); the "
                    "context offers OpenGL 1.0."},
        // GLEW built for GLX under an EGL context (Wayland): OpenGL is loaded, only GLX
        // is not, so what the context offers decides.
        FeatureCase{"egl_context_glx_glew", GLEW_ERROR_NO_GLX_DISPLAY, true, true,
                    "4.5 (Compatibility Profile) Mesa 25.0.7-2+deb13u1", ""},
        FeatureCase{"egl_context_glx_glew_no_transform_feedback2", GLEW_ERROR_NO_GLX_DISPLAY, true,
                    false, "3.3 Mesa 25.0.7-2+deb13u1",
                    kNeeds + "GL_ARB_transform_feedback2; it offers OpenGL 3.3 Mesa 25.0.7-2+deb13u1."},
        FeatureCase{"egl_context_glx_glew_opengl_21", GLEW_ERROR_NO_GLX_DISPLAY, false, false,
                    "2.1 Mesa 25.0.7-2+deb13u1",
                    kNeeds + "OpenGL 3.0 and GL_ARB_transform_feedback2; it offers OpenGL 2.1 "
                             "Mesa 25.0.7-2+deb13u1."},
        // An old GLX is a failure of GLEW like any other.
        FeatureCase{"old_glx", GLEW_ERROR_GLX_VERSION_11_ONLY, true, true, "4.5",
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
