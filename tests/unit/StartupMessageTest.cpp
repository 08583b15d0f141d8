// The line that explains why an OpenGL context cannot run the program, worded from what
// GLEW and the context reported; GlewResultTest.cpp turns GLEW's own results into that.
#include "FeatureCase.h"
#include "FeatureCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Case = FeatureCase<const char*>;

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
        Case{"everything_present", nullptr, true, true, "4.5 (Compatibility Profile) Mesa 22.3.6", ""},
        Case{"no_opengl_30", nullptr, false, true, "2.1 Mesa 22.3.6",
             kNeeds + "OpenGL 3.0; it offers OpenGL 2.1 Mesa 22.3.6."},
        Case{"no_transform_feedback2", nullptr, true, false, "3.3 Mesa 22.3.6",
             kNeeds +
                 "GL_ARB_transform_feedback2; it offers OpenGL 3.3 Mesa 22.3.6."},
        Case{"neither", nullptr, false, false, "2.1 Mesa 22.3.6",
             kNeeds +
                 "OpenGL 3.0 and GL_ARB_transform_feedback2; it offers OpenGL 2.1 "
                 "Mesa 22.3.6."},
        Case{"glew_failed", "Missing GL version", false, false, nullptr,
             kNeedsBut +
                 "GLEW failed to initialise (Missing GL version); the context "
             "reports no OpenGL version."},
        Case{"no_version_text", nullptr, false, true, nullptr,
             kNeeds + "OpenGL 3.0; it reports no OpenGL version."},
        // A failed initialisation leaves the feature flags meaningless: they are not used.
        Case{"glew_failed_flags_ignored", "GL 1.1 and up are not supported", true, true, "1.0",
             kNeedsBut +
                 "GLEW failed to initialise (GL 1.1 and up are not supported); the "
             "context offers OpenGL 1.0."}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
