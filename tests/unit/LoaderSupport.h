// What the shader source file loader tests share: the loader's messages and checks of
// the registry the loader fills.
#pragma once

#include "ShaderBlocks.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

inline const std::string kBeginInBlock =
    "GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading source code.\n";
inline const std::string kEndWithoutBlock = "GlShaderMgr::LoadShaderSource: Unexpected #endglsl encountered.\n";
inline const std::string kEofInBlock =
    "GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl.\n";
inline const std::string kNoBlock = "GlShaderMgr::LoadShaderSource: File contained no #beginglsl line!\n";
inline const std::string kOpenFailure = "GlShaderMgr::LoadShaderSource: Failed to open shader source file ";
inline const std::string kReadFailure = "GlShaderMgr::LoadShaderSource: Failed to read shader source file ";

inline std::string InvalidType(const std::string& lowered)
{
    return "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `" + lowered + "'.\n";
}

inline std::string Duplicate(const std::string& name)
{
    return "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `" + name + "'.\n";
}

// The error line for line n of the file; {F} stands for the file name until the
// expected text is checked.
inline std::string ErrorLine(int n)
{
    return "     Error on line " + std::to_string(n) + " of {F}.\n";
}

// Replaces every placeholder in text by value.
inline std::string Substitute(std::string text, const std::string& placeholder, const std::string& value)
{
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

struct Block {
    int32_t type;
    std::string name;
    std::string sourceCode;
};

// Compares two byte strings; a mismatch of long ones is told by the sizes and the
// first offset that differs rather than by megabytes of text.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    constexpr std::size_t kPrintable = 200;  // longest strings printed whole
    if (actual.size() <= kPrintable && expected.size() <= kPrintable)
        return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " where "
                                             << ::testing::PrintToString(expected) << " was expected";
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected; first difference at offset " << at;
}

// Checks the whole registry against the expected blocks, in order.
inline void ExpectRegistry(const std::vector<Block>& expected)
{
    ASSERT_EQ(GlShaderMgr::NumShdrInfos(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(i);
        EXPECT_EQ(info.shaderType, expected[i].type);
        EXPECT_TRUE(SameBytes(info.name, expected[i].name));
        EXPECT_TRUE(SameBytes(info.sourceCode, expected[i].sourceCode));
        EXPECT_EQ(info.shaderId, 0u);
    }
}

// Loads fileName and returns what it printed on standard error.
inline std::string LoadCapturingStderr(const std::string& fileName, bool& result)
{
    ::testing::internal::CaptureStderr();
    result = GlShaderMgr::LoadShaderSource(fileName);
    return ::testing::internal::GetCapturedStderr();
}

// One file and what loading it must give.
struct FileCase {
    const char* label;
    std::string bytes;           // the whole file
    bool result;                 // what LoadShaderSource returns
    std::vector<Block> blocks;   // the registry afterwards
    std::string stderrText;      // with {F} for the file name
};

// Printed as its label, which keeps test names and failure messages readable.
inline void PrintTo(const FileCase& c, std::ostream* os) { *os << c.label; }

// Writes the case's file into a fresh folder named after prefix, loads it, and checks
// the result, the messages and the whole registry.
inline void ExpectFileCase(const FileCase& c, const std::string& prefix)
{
    TempFolder dir(prefix);
    ASSERT_TRUE(dir.Ok());
    const std::string fileName = dir.Write("blocks.glsl", c.bytes);

    bool result = !c.result;
    const std::string err = LoadCapturingStderr(fileName, result);

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(err, Substitute(c.stderrText, "{F}", fileName));
    ExpectRegistry(c.blocks);
}
