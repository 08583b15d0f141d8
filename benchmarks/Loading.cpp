// Loading shader files: LoadShaderSource on two generated files of the same size, one
// of a few large blocks and one of many small ones, beside reading the same file line
// by line with std::getline and doing nothing else. Every block costs two marker lines
// and one registration, so the file of many blocks costs a little more per byte.
#include "Benchmarks.h"
#include "Cases.h"
#include "ChildRuns.h"
#include "GlShaderMgr.h"
#include "Platform.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

const std::size_t kFewBlocks = 10;
const std::string kTextLine = "    gl_Position = vec4(position * scale + offset, 0.0, 1.0);\n";

std::string BeginLine(std::size_t block)
{
    return "#beginglsl vertexshader block_" + std::to_string(block) + "\n";
}

// A file of blockCount blocks of text lines, about fileBytes long (to within a line).
std::string MakeShaderFile(std::size_t blockCount, std::size_t fileBytes)
{
    const std::string endLine = "#endglsl\n";
    std::size_t markerBytes = 0;
    for (std::size_t block = 0; block < blockCount; ++block)
        markerBytes += BeginLine(block).size() + endLine.size();
    const std::size_t textLines =
        fileBytes > markerBytes ? (fileBytes - markerBytes) / kTextLine.size() : 0;
    std::string text;
    text.reserve(fileBytes + kTextLine.size());
    for (std::size_t block = 0; block < blockCount; ++block) {
        text += BeginLine(block);
        const std::size_t lines = textLines / blockCount + (block < textLines % blockCount ? 1 : 0);
        for (std::size_t line = 0; line < lines; ++line)
            text += kTextLine;
        text += endLine;
    }
    return text;
}

struct ShaderFile {
    std::string path;
    std::size_t bytes;
};

ShaderFile WriteShaderFile(const std::string& folder, std::size_t blockCount, std::size_t fileBytes)
{
    const std::string text = MakeShaderFile(blockCount, fileBytes);
    const std::filesystem::path path =
        std::filesystem::path(folder) / ("blocks_" + std::to_string(blockCount) + ".glsl");
    ShaderFile file{path.string(), text.size()};
    std::ofstream(file.path, std::ios::binary) << text;
    return file;
}

}  // namespace

bool RegisterLoading(const BenchmarkSettings& settings)
{
    const auto folder = std::make_shared<ScratchFolder>("loading");
    if (folder->Path().empty()) {
        std::fprintf(stderr, "cannot make a folder for the shader files\n");
        return false;
    }
    for (const std::size_t blocks : {kFewBlocks, settings.loadManyBlocks}) {
        const ShaderFile file = WriteShaderFile(folder->Path(), blocks, settings.loadFileBytes);
        const std::string size = std::to_string(blocks);
        const auto bytes = static_cast<std::int64_t>(file.bytes);
        // Each case holds the folder, which goes with the last of them.
        AddWallClockCase("loading/getline/" + size, settings.repetitions, nullptr,
                         [folder, path = file.path] {
                             std::ifstream in(path);
                             std::string line;
                             std::size_t lines = 0;
                             while (std::getline(in, line))
                                 ++lines;
                             return lines > 0;
                         },
                         bytes);
        AddWallClockCase("loading/load/" + size, settings.repetitions,
                         [] {
                             // Forget the previous load's blocks and hand their memory
                             // back now, so that this load is not charged for it.
                             GlShaderMgr::ForgetAllBlocks();
                             ReturnFreedMemory();
                         },
                         [folder, path = file.path] { return GlShaderMgr::LoadShaderSource(path); },
                         bytes);
    }
    return true;
}
