// Loading cost of shader files as the number of blocks grows. First, files of the same
// size split into 10 up to 100,000 blocks: the cost per byte may rise a little with the
// block count, since every block adds two marker lines and a registration. Second,
// files of 1,000 up to 100,000 blocks of the same shape: with the registry's name index
// the cost per block stays flat, where a linear name lookup would make it grow in
// proportion to the number of blocks already registered.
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

// A file of blockCount blocks holding textLines text lines spread evenly over them.
std::string MakeShaderFile(std::size_t blockCount, std::size_t textLines)
{
    std::string text;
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

// A file of blockCount blocks, kFileBytes long to within one text line.
std::string MakeShaderFileOfFixedSize(std::size_t blockCount)
{
    std::size_t markerBytes = 0;
    for (std::size_t block = 0; block < blockCount; ++block)
        markerBytes += BeginLine(block).size() + sizeof("#endglsl\n") - 1;
    return MakeShaderFile(blockCount, (kFileBytes - markerBytes) / kTextLine.size());
}

// Median seconds to load the text from a file, or a negative number when loading fails.
double MedianLoadSeconds(const std::string& text, const std::string& name)
{
    const std::string path = "load_benchmark_" + name + ".glsl";
    std::ofstream(path, std::ios::binary) << text;
    const double seconds = MedianLoadSeconds(path);
    std::remove(path.c_str());
    if (seconds < 0.0)
        std::fprintf(stderr, "loading the file of %s blocks failed\n", name.c_str());
    return seconds;
}

}  // namespace

int main()
{
    const std::size_t blockCounts[] = {10, 1000, 10000, 100000};
    double firstNsPerByte = 0.0;
    std::printf("%8s %10s %10s %10s %14s\n", "blocks", "bytes", "median ms", "ns/byte", "vs 10 blocks");
    for (std::size_t blockCount : blockCounts) {
        const std::string text = MakeShaderFileOfFixedSize(blockCount);
        const double seconds = MedianLoadSeconds(text, std::to_string(blockCount));
        if (seconds < 0.0)
            return 1;
        const double nsPerByte = seconds * 1e9 / static_cast<double>(text.size());
        if (firstNsPerByte == 0.0)
            firstNsPerByte = nsPerByte;
        std::printf("%8zu %10zu %10.2f %10.3f %14.2f\n", blockCount, text.size(), seconds * 1e3,
                    nsPerByte, nsPerByte / firstNsPerByte);
    }

    const std::size_t linesPerBlock = 4;
    const std::size_t growingCounts[] = {1000, 10000, 100000};
    double firstNsPerBlock = 0.0;
    std::printf("\n%8s %10s %10s %10s %14s\n", "blocks", "bytes", "median ms", "ns/block",
                "vs 1000 blocks");
    for (std::size_t blockCount : growingCounts) {
        const std::string text = MakeShaderFile(blockCount, blockCount * linesPerBlock);
        const double seconds = MedianLoadSeconds(text, std::to_string(blockCount) + "x4");
        if (seconds < 0.0)
            return 1;
        const double nsPerBlock = seconds * 1e9 / static_cast<double>(blockCount);
        if (firstNsPerBlock == 0.0)
            firstNsPerBlock = nsPerBlock;
        std::printf("%8zu %10zu %10.2f %10.1f %14.2f\n", blockCount, text.size(), seconds * 1e3,
                    nsPerBlock, nsPerBlock / firstNsPerBlock);
    }
    return 0;
}
