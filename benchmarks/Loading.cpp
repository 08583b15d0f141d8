// Loading shader files: LoadShaderSource on two generated files of the same size, one
// of a few large blocks and one of many small ones, beside reading the same file line
// by line with std::getline and doing nothing else. Every block costs two marker lines
// and one registration, so the file of many blocks costs a little more per byte.
#include "Benchmarks.h"
#include "GlShaderMgr.h"
#include "ChildRuns.h"
#include "Measure.h"
#include "Platform.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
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

bool BenchmarkLoading(const BenchmarkSettings& settings)
{
    const ScratchFolder folder("loading");
    if (folder.Path().empty())
        return false;
    const ShaderFile few = WriteShaderFile(folder.Path(), kFewBlocks, settings.loadFileBytes);
    const ShaderFile many = WriteShaderFile(folder.Path(), settings.loadManyBlocks, settings.loadFileBytes);

    bool loaded = true;
    std::size_t linesRead = 0;
    const auto readLines = [&linesRead](const ShaderFile& file) {
        return TimedCase{nullptr, [&linesRead, &file] {
                             std::ifstream in(file.path);
                             std::string line;
                             while (std::getline(in, line))
                                 ++linesRead;
                         }};
    };
    const auto load = [&loaded](const ShaderFile& file) {
        return TimedCase{[] {
                             // Forget the previous load's blocks and hand their memory
                             // back now, so that this load is not charged for it.
                             GlShaderMgr::ResetRegistryForTesting();
                             ReturnFreedMemory();
                         },
                         [&loaded, &file] {
                             loaded = GlShaderMgr::LoadShaderSource(file.path) && loaded;
                         }};
    };
    const std::vector<TimedCase> cases = {readLines(few), load(few), readLines(many), load(many)};
    // The first round brings the files into the page cache.
    TakeTurns(1, cases);
    const auto seconds = TakeTurns(settings.rounds, cases);
    GlShaderMgr::ResetRegistryForTesting();
    if (!loaded || linesRead == 0) {
        std::fprintf(stderr, "a generated shader file did not load\n");
        return false;
    }

    const auto rate = [](const std::vector<double>& seconds, const ShaderFile& file) {
        std::vector<double> rates;
        for (double s : seconds)
            rates.push_back(static_cast<double>(file.bytes) / 1e6 / s);
        return Summarise(rates);
    };
    const std::string fewLabel = std::to_string(kFewBlocks) + " blocks";
    const std::string manyLabel = std::to_string(settings.loadManyBlocks) + " blocks";
    PrintSection("loading", "Loading: files of " + std::to_string(few.bytes) + " and " +
                 std::to_string(many.bytes) + " bytes; rounds: " + std::to_string(settings.rounds));
    PrintFigure("getline, " + fewLabel, "MB/s", rate(seconds[0], few));
    PrintFigure("LoadShaderSource, " + fewLabel, "MB/s", rate(seconds[1], few));
    PrintFigure("getline, " + manyLabel, "MB/s", rate(seconds[2], many));
    PrintFigure("LoadShaderSource, " + manyLabel, "MB/s", rate(seconds[3], many));
    PrintRatio("load/getline rate, " + fewLabel, Summarise(Ratios(seconds[0], seconds[1])),
               Bound::kAtLeast, 0.5);
    PrintRatio("load/getline rate, " + manyLabel, Summarise(Ratios(seconds[2], seconds[3])),
               Bound::kAtLeast, 0.5);
    const double bytesRatio = static_cast<double>(few.bytes) / static_cast<double>(many.bytes);
    PrintRatio("cost per byte, many/few blocks",
               Summarise(Scaled(Ratios(seconds[3], seconds[1]), bytesRatio)), Bound::kAtMost, 1.5);
    return true;
}
