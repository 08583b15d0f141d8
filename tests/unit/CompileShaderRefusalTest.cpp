// CompileShader's refusals that are decided before any OpenGL call: an empty or null
// name, a name that is not registered, and a code block.
#include "GlShaderMgr.h"
#include "LoaderSupport.h"
#include "RegistryFixture.h"

#include <ostream>
#include <string>

namespace {

struct RefusalCase {
    const char* label;
    const char* name;          // passed to CompileShader; may be null
    std::string expectedLine;  // the one line on standard error
};

// Printed as its label, which keeps test names and failure messages readable.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class CompileShaderRefusal : public EmptyRegistryParamTest<RefusalCase> {
protected:
    void SetUp() override
    {
        EmptyRegistryParamTest<RefusalCase>::SetUp();
        // A vertex shader block, for the name that differs only in case, and a code block.
        std::string vertexType = "vertexshader";
        ASSERT_TRUE(GlShaderMgr::AllocateShdrInfo(vertexType, "vs1_SKD"));
        std::string codeBlockType = "codeblock";
        ASSERT_TRUE(GlShaderMgr::AllocateShdrInfo(codeBlockType, "common"));
    }
};

TEST_P(CompileShaderRefusal, ReturnsZeroWithOneLine)
{
    const RefusalCase& c = GetParam();

    ::testing::internal::CaptureStderr();
    const GLuint shader = GlShaderMgr::CompileShader(c.name);
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(shader, 0u);
    EXPECT_EQ(err, c.expectedLine);
    ASSERT_EQ(GlShaderMgr::NumShdrInfos(), 2u);
    EXPECT_EQ(GlShaderMgr::GetShdrInfo(0).shaderId, 0u);
    EXPECT_EQ(GlShaderMgr::GetShdrInfo(1).shaderId, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    CompileShader, CompileShaderRefusal,
    ::testing::Values(
        RefusalCase{"empty_name", "", "GlShaderMgr::CompileShader: Null shader name not permitted.\n"},
        RefusalCase{"null_name", nullptr, "GlShaderMgr::CompileShader: Null shader name not permitted.\n"},
        RefusalCase{"never_registered", "blur", "GlShaderMgr::CompileShader: No shader with name 'blur'.\n"},
        RefusalCase{"differs_only_in_case", "VS1_skd",
                    "GlShaderMgr::CompileShader: No shader with name 'VS1_skd'.\n"},
        RefusalCase{"code_block", "common",
                    "GlShaderMgr::CompileShader: Cannot compile code block 'common' by itself!\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// The code block above has empty text; one loaded from a file with real GLSL text is
// refused just the same.
class CompileShaderCodeBlock : public EmptyRegistryTest {};

TEST_F(CompileShaderCodeBlock, RefusedEvenWithValidGlslText)
{
    TempFolder dir("skitterdrift_codeblock");
    ASSERT_TRUE(dir.Ok());
    const std::string fileName = dir.Write("helpers.glsl",
                                           "#beginglsl CodeBlock helpers\n"
                                           "#version 330\n"
                                           "float Twice(float v) { return 2.0 * v; }\n"
                                           "#endglsl\n");
    ::testing::internal::CaptureStderr();
    const bool loaded = GlShaderMgr::LoadShaderSource(fileName);
    const std::string loadErr = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded) << loadErr;
    ASSERT_EQ(GlShaderMgr::GetShdrInfo(0).sourceCode,
              "#version 330\nfloat Twice(float v) { return 2.0 * v; }\n");

    ::testing::internal::CaptureStderr();
    const GLuint shader = GlShaderMgr::CompileShader("helpers");
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(shader, 0u);
    EXPECT_EQ(err, "GlShaderMgr::CompileShader: Cannot compile code block 'helpers' by itself!\n");
    EXPECT_EQ(GlShaderMgr::GetShdrInfo(0).shaderId, 0u);
}

}  // namespace
