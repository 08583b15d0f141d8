// The shader file as WebGL 2 takes it: GLSL ES 3.00's version line and precisions, the
// desktop's line numbers kept.
#include "WebGL2Rewrite.h"

#include "ShaderBlocks.h"
#include "StderrCapture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// True when line is text followed by nothing but white space.
bool IsLineOf(std::string_view line, std::string_view text)
{
    if (line.substr(0, text.size()) != text)
        return false;
    for (const char c : line.substr(text.size())) {
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}

}  // namespace

std::string WebGL2Line(std::string_view line, long lineInBlock)
{
    if (IsLineOf(line, "#version 130")) {
        // "#line N" numbers the line after it N, in GLSL ES 3.00 as in C.
        return "#version 300 es\nprecision highp float; precision highp int;\n#line " +
               std::to_string(lineInBlock + 1);
    }
    if (IsLineOf(line, "#extension GL_ARB_explicit_attrib_location : require"))
        return "";
    return std::string(line);
}

std::string WebGL2Block(std::string_view text)
{
    std::string out;
    long lineInBlock = 1;
    for (std::size_t at = 0; at < text.size(); ++lineInBlock) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        out += WebGL2Line(text.substr(at, end - at), lineInBlock);
        out += '\n';
        at = end + 1;
    }
    return out;
}

bool WriteWebGL2File(const std::string& inPath, const std::string& outPath)
{
    std::ifstream in(inPath, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;

    // Where each block's text lies: for each line of the file, its line in a block, or 0.
    GlShaderMgr::ForgetAllBlocks();
    CaptureStandardError([&] { GlShaderMgr::LoadShaderSource(inPath); });
    std::vector<long> lineInBlock;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfos(); ++i) {
        const ShdrInfo& block = GlShaderMgr::GetShdrInfo(i);
        long n = 0;
        for (const char c : block.sourceCode) {
            if (c != '\n')
                continue;
            const std::size_t fileLine = static_cast<std::size_t>(block.firstLine + n);
            if (lineInBlock.size() <= fileLine)
                lineInBlock.resize(fileLine + 1, 0);
            lineInBlock[fileLine] = ++n;
        }
    }
    GlShaderMgr::ForgetAllBlocks();

    std::string out;
    out.reserve(bytes.size() + 256);
    std::size_t fileLine = 1;
    for (std::size_t at = 0; at < bytes.size(); ++fileLine) {
        std::size_t end = bytes.find('\n', at);
        const bool lastWithoutNewline = end == std::string::npos;
        if (lastWithoutNewline)
            end = bytes.size();
        const std::string_view line(bytes.data() + at, end - at);
        const long n = fileLine < lineInBlock.size() ? lineInBlock[fileLine] : 0;
        out += n > 0 ? WebGL2Line(line, n) : std::string(line);
        if (!lastWithoutNewline)
            out += '\n';
        at = end + 1;
    }
    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    file << out;
    file.close();
    return !file.fail();
}
