// The shader block registry: type names, lowering in place, duplicate names and
// lookup by registration position.
#include "RegistryFixture.h"

#include <ostream>
#include <string>

namespace {

using GlShaderMgr::AllocateShdrInfo;
using GlShaderMgr::FindShdrInfo;
using GlShaderMgr::GetShdrInfo;
using GlShaderMgr::NumShdrInfos;

// Registers name under typeName and returns what went to standard error.
std::string AllocateCapturingStderr(std::string& typeName, const std::string& name, bool& result)
{
    ::testing::internal::CaptureStderr();
    result = AllocateShdrInfo(typeName, name);
    return ::testing::internal::GetCapturedStderr();
}

const char kInvalidPrefix[] = "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `";
const char kDuplicatePrefix[] = "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `";

// ---------------------------------------------------------------------------------------
// Type names that are in the table, in any case.

struct ValidTypeCase {
    const char* label;
    std::string typeName;   // as the caller passes it
    std::string lowered;    // the caller's string afterwards
    int32_t typeCode;
};

// Printed as its label, which keeps test names and failure messages readable.
void PrintTo(const ValidTypeCase& c, std::ostream* os) { *os << c.label; }

class ValidTypeName : public EmptyRegistryParamTest<ValidTypeCase> {};

TEST_P(ValidTypeName, RegistersTypeCodeAndLowersCallersString)
{
    const ValidTypeCase& c = GetParam();
    std::string typeName = c.typeName;
    bool result = false;
    const std::string err = AllocateCapturingStderr(typeName, "block", result);

    EXPECT_TRUE(result);
    EXPECT_EQ(err, "");
    EXPECT_EQ(typeName, c.lowered);
    ASSERT_EQ(NumShdrInfos(), 1u);
    const ShdrInfo& info = GetShdrInfo(0);
    EXPECT_EQ(info.shaderType, c.typeCode);
    EXPECT_EQ(info.name, "block");
    EXPECT_EQ(info.sourceCode, "");
    EXPECT_EQ(info.shaderId, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, ValidTypeName,
    ::testing::Values(ValidTypeCase{"vertex_lower", "vertexshader", "vertexshader", 0},
                      ValidTypeCase{"vertex_upper", "VERTEXSHADER", "vertexshader", 0},
                      ValidTypeCase{"vertex_mixed", "VertexShader", "vertexshader", 0},
                      ValidTypeCase{"fragment_mixed", "fragmentShader", "fragmentshader", 1},
                      ValidTypeCase{"geometry_upper", "GEOMETRYSHADER", "geometryshader", 2},
                      ValidTypeCase{"codeblock_mixed", "CodeBlock", "codeblock", 3},
                      ValidTypeCase{"codeblock_lower", "codeblock", "codeblock", 3}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------
// Type names that are not in the table: the message shows the lowered name, the
// caller's string is lowered all the same, and nothing is registered.

struct InvalidTypeCase {
    const char* label;
    std::string typeName;
    std::string lowered;
};

// Printed as its label, which keeps test names and failure messages readable.
void PrintTo(const InvalidTypeCase& c, std::ostream* os) { *os << c.label; }

class InvalidTypeName : public EmptyRegistryParamTest<InvalidTypeCase> {};

TEST_P(InvalidTypeName, ReportsLoweredNameAndRegistersNothing)
{
    const InvalidTypeCase& c = GetParam();
    std::string typeName = c.typeName;
    bool result = true;
    const std::string err = AllocateCapturingStderr(typeName, "block", result);

    EXPECT_FALSE(result);
    EXPECT_EQ(err, kInvalidPrefix + c.lowered + "'.\n");
    EXPECT_EQ(typeName, c.lowered);
    EXPECT_EQ(NumShdrInfos(), 0u);
    EXPECT_EQ(FindShdrInfo("block"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, InvalidTypeName,
    ::testing::Values(InvalidTypeCase{"mixed_case", "Foo", "foo"},
                      InvalidTypeCase{"empty", "", ""},
                      InvalidTypeCase{"prefix_of_a_type", "VERTEX", "vertex"},
                      InvalidTypeCase{"type_with_letters_attached", "VertexShaderX", "vertexshaderx"},
                      InvalidTypeCase{"leading_space", " vertexshader", " vertexshader"},
                      InvalidTypeCase{"trailing_space", "codeblock ", "codeblock "},
                      // Only A to Z are lowered; other bytes pass through unchanged.
                      InvalidTypeCase{"non_ascii_byte_kept", "VERTEXSHADER\xC9", "vertexshader\xC9"},
                      InvalidTypeCase{"digits_and_symbols_kept", "Shader_2[@]", "shader_2[@]"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------
// Names, duplicates and lookup.

class Registry : public EmptyRegistryTest {
protected:
    bool Allocate(const char* type, const std::string& name)
    {
        std::string typeName = type;
        return AllocateShdrInfo(typeName, name);
    }
};

TEST_F(Registry, NamesDifferingOnlyInCaseAreTwoBlocks)
{
    ASSERT_TRUE(Allocate("vertexshader", "Blur"));
    ASSERT_TRUE(Allocate("fragmentshader", "blur"));

    ASSERT_EQ(NumShdrInfos(), 2u);
    EXPECT_EQ(FindShdrInfo("Blur"), 0u);
    EXPECT_EQ(FindShdrInfo("blur"), 1u);
    EXPECT_EQ(GetShdrInfo(0).shaderType, 0);
    EXPECT_EQ(GetShdrInfo(1).shaderType, 1);
    EXPECT_EQ(FindShdrInfo("BLUR"), NumShdrInfos());
}

TEST_F(Registry, DuplicateNameIsRefusedAndLeavesTheFirstBlockAsItWas)
{
    ASSERT_TRUE(Allocate("vertexshader", "Blur"));

    std::string typeName = "FRAGMENTSHADER";
    bool result = true;
    const std::string err = AllocateCapturingStderr(typeName, "Blur", result);

    EXPECT_FALSE(result);
    EXPECT_EQ(err, std::string(kDuplicatePrefix) + "Blur'.\n");
    EXPECT_EQ(typeName, "fragmentshader");  // lowered even though the registration failed
    ASSERT_EQ(NumShdrInfos(), 1u);
    EXPECT_EQ(GetShdrInfo(0).shaderType, 0);
    EXPECT_EQ(GetShdrInfo(0).name, "Blur");
    EXPECT_EQ(FindShdrInfo("Blur"), 0u);
}

TEST_F(Registry, EmptyNameIsAcceptedOnceThenDuplicate)
{
    std::string typeName = "codeblock";
    bool result = false;
    EXPECT_EQ(AllocateCapturingStderr(typeName, "", result), "");
    EXPECT_TRUE(result);
    ASSERT_EQ(NumShdrInfos(), 1u);
    EXPECT_EQ(GetShdrInfo(0).name, "");
    EXPECT_EQ(FindShdrInfo(""), 0u);

    typeName = "vertexshader";
    EXPECT_EQ(AllocateCapturingStderr(typeName, "", result), std::string(kDuplicatePrefix) + "'.\n");
    EXPECT_FALSE(result);
    ASSERT_EQ(NumShdrInfos(), 1u);
    EXPECT_EQ(GetShdrInfo(0).shaderType, 3);
}

TEST_F(Registry, InvalidTypeIsReportedBeforeADuplicateName)
{
    ASSERT_TRUE(Allocate("vertexshader", "main"));

    std::string typeName = "Pixelshader";
    bool result = true;
    const std::string err = AllocateCapturingStderr(typeName, "main", result);

    EXPECT_FALSE(result);
    EXPECT_EQ(err, std::string(kInvalidPrefix) + "pixelshader'.\n");
    EXPECT_EQ(NumShdrInfos(), 1u);
}

TEST_F(Registry, FailedRegistrationsLeaveLaterRegistrationsInOrder)
{
    // Failures in between must not disturb positions or the lookup of later blocks.
    ASSERT_TRUE(Allocate("vertexshader", "a"));
    EXPECT_FALSE(Allocate("bogus", "b"));
    EXPECT_FALSE(Allocate("fragmentshader", "a"));
    ASSERT_TRUE(Allocate("fragmentshader", "b"));
    ASSERT_TRUE(Allocate("geometryshader", "c"));
    ASSERT_TRUE(Allocate("codeblock", "d"));

    ASSERT_EQ(NumShdrInfos(), 4u);
    const char* const names[] = {"a", "b", "c", "d"};
    for (std::size_t position = 0; position < 4; ++position) {
        SCOPED_TRACE(names[position]);
        EXPECT_EQ(FindShdrInfo(names[position]), position);
        EXPECT_EQ(GetShdrInfo(position).name, names[position]);
        EXPECT_EQ(GetShdrInfo(position).shaderType, static_cast<int32_t>(position));
    }
}

TEST_F(Registry, LookupOfAbsentNamesGivesTheEndPosition)
{
    EXPECT_EQ(FindShdrInfo("anything"), 0u);
    EXPECT_EQ(FindShdrInfo(""), 0u);

    ASSERT_TRUE(Allocate("vertexshader", "vs1_SKD"));
    ASSERT_TRUE(Allocate("fragmentshader", "fs"));
    // Lookup is by exact bytes: prefixes, extensions and white space do not match.
    for (const char* absent : {"vs1_skd", "vs1_SK", "vs1_SKDx", " vs1_SKD", "vs1_SKD ", "", "f"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(FindShdrInfo(absent), NumShdrInfos());
    }
}

// A registry large enough that its name index grows many times: every name keeps its
// position through each growth, look-alike names stay apart, and every duplicate is
// still caught.
TEST_F(Registry, ManyNamesKeepTheirPositionsAsTheIndexGrows)
{
    const std::size_t count = 20000;
    const auto nameOf = [](std::size_t i) {
        // Names that share long prefixes and differ in case or in one late byte.
        return (i % 2 ? "Block_" : "block_") + std::to_string(i / 2) + std::string(i % 3, '\0');
    };
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_TRUE(Allocate("codeblock", nameOf(i))) << i;

    ASSERT_EQ(NumShdrInfos(), count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(FindShdrInfo(nameOf(i)), i) << i;
        ASSERT_EQ(GetShdrInfo(i).name, nameOf(i)) << i;
    }
    using namespace std::string_literals;
    for (const std::string& absent : {"block_"s, "block_10000"s, "BLOCK_1"s, "block_1"s,
                                      "block_1\0"s, "block_1\0\0\0"s})
        EXPECT_EQ(FindShdrInfo(absent), count) << absent;
    ::testing::internal::CaptureStderr();
    const bool again = Allocate("codeblock", nameOf(count / 2 + 1));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(again);
    EXPECT_EQ(NumShdrInfos(), count);
}

}  // namespace
