// A context that lacks what the particle passes need: the program says what is
// missing after the banner and ends with exit code -1 before any set-up.
#include "ProgramSession.h"

#include <gtest/gtest.h>

namespace {

struct LackingContext {
    const char* name;         // test name
    const char* variable;     // Mesa environment variable that takes the feature away
    const char* value;
    const char* missing;      // what the refusal line must name
};

void PrintTo(const LackingContext& context, std::ostream* out)
{
    *out << context.variable << "=" << context.value;
}

class StartupRefusal : public ::testing::TestWithParam<LackingContext> {};

TEST_P(StartupRefusal, NamesTheMissingFeatureAndEndsBeforeSetUp)
{
    const LackingContext& context = GetParam();
    LaunchOptions options;
    // Without a shader file, any set-up of the particle program would complain on stderr.
    options.withShaderFile = false;
    options.environment = {{context.variable, std::string(context.value)}};
    ProgramSession session(options);

    EXPECT_EQ(255, session.WaitForExit()) << session.Describe();
    const std::vector<std::string> lines = SplitLines(session.Stdout());
    EXPECT_EQ("", DescribeBannerProblems(lines)) << session.Describe();
    ASSERT_EQ(4 + kHelpLines.size() + 1, lines.size()) << session.Describe();
    const std::string& refusal = lines.back();
    EXPECT_EQ(0u, refusal.rfind("Cannot run: ", 0)) << refusal;
    EXPECT_NE(std::string::npos, refusal.find(context.missing)) << refusal;
    // What the context offers is its version string, as the banner printed it.
    const std::string offered = lines[1].substr(std::string("OpenGL version supported ").size());
    EXPECT_NE(std::string::npos, refusal.find(offered)) << refusal;
    EXPECT_EQ("", session.Stderr()) << session.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, StartupRefusal,
    ::testing::Values(LackingContext{"OpenGL21", "MESA_GL_VERSION_OVERRIDE", "2.1", "OpenGL 3.0"},
                      LackingContext{"NoTransformFeedback2", "MESA_EXTENSION_OVERRIDE",
                                     "-GL_ARB_transform_feedback2", "GL_ARB_transform_feedback2"}),
    [](const ::testing::TestParamInfo<LackingContext>& info) { return std::string(info.param.name); });

}  // namespace
