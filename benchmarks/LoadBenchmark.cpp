// Loading cost of shader files of the same size split into 10 up to 100,000 blocks.
// With the registry's name index the cost per byte stays flat as the block count
// grows; a linear name lookup would make it grow with the number of blocks.
#include "GlShaderMgr.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::size_t kFileBytes = 32u << 20;  // size of each generated file, to within a line
const int kRuns = 9;                        // timed loads per file; the median is reported

const std::string kTextLine = "    gl_Position = vec4(position * scale + offset, 0.0, 1.0);\n";

std::string BeginLine(std::size_t block)
{
    return "#beginglsl vertexshader block_" + std::to_string(block) + "\n";
}

// A file of blockCount blocks, kFileBytes long to within one text line, its text lines
// spread evenly over the blocks.
std::string MakeShaderFile(std::size_t blockCount)
{
    std::size_t markerBytes = 0;
    for (std::size_t block = 0; block < blockCount; ++block)
        markerBytes += BeginLine(block).size() + sizeof("#endglsl\n") - 1;
    const std::size_t textLines = (kFileBytes - markerBytes) / kTextLine.size();
    std::string text;
    text.reserve(kFileBytes);
    for (std::size_t block = 0; block < blockCount; ++block) {
        text += BeginLine(block);
        const std::size_t lines = textLines / blockCount + (block < textLines % blockCount ? 1 : 0);
        for (std::size_t line = 0; line < lines; ++line)
            text += kTextLine;
        text += "#endglsl\n";
    }
    return text;
}

double MedianLoadSeconds(const std::string& path)
{
    std::vector<double> seconds;
    for (int run = 0; run < kRuns; ++run) {
        GlShaderMgr::ResetRegistryForTesting();
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = GlShaderMgr::LoadShaderSource(path);
        const auto stop = std::chrono::steady_clock::now();
        if (!loaded)
            return -1.0;
        seconds.push_back(std::chrono::duration<double>(stop - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

}  // namespace

int main()
{
    const std::size_t blockCounts[] = {10, 1000, 10000, 100000};
    double firstNsPerByte = 0.0;
    std::printf("%8s %10s %10s %10s %14s\n", "blocks", "bytes", "median ms", "ns/byte", "vs 10 blocks");
    for (std::size_t blockCount : blockCounts) {
        const std::string path = "load_benchmark_" + std::to_string(blockCount) + ".glsl";
        const std::string text = MakeShaderFile(blockCount);
        std::ofstream(path, std::ios::binary) << text;
        const double seconds = MedianLoadSeconds(path);
        std::remove(path.c_str());
        if (seconds < 0.0) {
            std::fprintf(stderr, "loading the file of %zu blocks failed\n", blockCount);
            return 1;
        }
        const double nsPerByte = seconds * 1e9 / static_cast<double>(text.size());
        if (firstNsPerByte == 0.0)
            firstNsPerByte = nsPerByte;
        std::printf("%8zu %10zu %10.2f %10.3f %14.2f\n", blockCount, text.size(), seconds * 1e3,
                    nsPerByte, nsPerByte / firstNsPerByte);
    }
    return 0;
}
