// Loading cost of shader files as the number of blocks grows. First, files of the same
// size split into 10 up to 100,000 blocks: every block adds two marker lines and one
// registration, so the cost per byte may rise a little with the block count. Second,
// files of 1,000 up to 100,000 blocks of the same shape: with the registry's name index
// the cost per block stays flat, where a linear name lookup would make it grow in
// proportion to the number of blocks already registered. The files are loaded in
// turns, round after round, so that a change in the machine's load hits them all alike.
#include "GlShaderMgr.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::size_t kFileBytes = 32u << 20;  // size of each file of the first table, to within a line
const std::size_t kLinesPerBlock = 4;      // text lines per block in the second table
const int kRounds = 11;                     // timed loads of each file; the median is reported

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

// A file of blockCount blocks, kFileBytes long to within one text line.
std::string MakeShaderFileOfFixedSize(std::size_t blockCount)
{
    std::size_t markerBytes = 0;
    for (std::size_t block = 0; block < blockCount; ++block)
        markerBytes += BeginLine(block).size() + sizeof("#endglsl\n") - 1;
    return MakeShaderFile(blockCount, (kFileBytes - markerBytes) / kTextLine.size());
}

struct LoadCase {
    std::size_t blocks;            // blocks in the file
    std::size_t bytes;             // size of the file
    std::string path;              // where the file is written
    std::vector<double> seconds;   // one load time per round

    double Median() const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

LoadCase WriteCase(const std::string& text, std::size_t blocks, const std::string& name)
{
    LoadCase loadCase{blocks, text.size(), "load_benchmark_" + name + ".glsl", {}};
    std::ofstream(loadCase.path, std::ios::binary) << text;
    return loadCase;
}

// Loads every file once per round; false when a load fails.
bool TimeLoads(std::vector<LoadCase>& cases)
{
    for (int round = 0; round < kRounds; ++round) {
        for (LoadCase& loadCase : cases) {
            GlShaderMgr::ResetRegistryForTesting();
            // Settle the allocator's books on the previous registry now, so that the
            // next load is not charged for them.
            malloc_trim(0);
            const auto start = std::chrono::steady_clock::now();
            const bool loaded = GlShaderMgr::LoadShaderSource(loadCase.path);
            const auto stop = std::chrono::steady_clock::now();
            if (!loaded) {
                std::fprintf(stderr, "loading %s failed\n", loadCase.path.c_str());
                return false;
            }
            loadCase.seconds.push_back(std::chrono::duration<double>(stop - start).count());
        }
    }
    return true;
}

// One table row per file: the median, its cost per unit (byte or block), and that cost
// relative to the first row's.
void PrintTable(const std::vector<LoadCase>& cases, bool perBlock)
{
    std::printf("%8s %10s %10s %10s %10s\n", "blocks", "bytes", "median ms",
                perBlock ? "ns/block" : "ns/byte", "vs first");
    double firstCost = 0.0;
    for (const LoadCase& loadCase : cases) {
        const double units = static_cast<double>(perBlock ? loadCase.blocks : loadCase.bytes);
        const double cost = loadCase.Median() * 1e9 / units;
        if (firstCost == 0.0)
            firstCost = cost;
        std::printf("%8zu %10zu %10.2f %10.3f %10.2f\n", loadCase.blocks, loadCase.bytes,
                    loadCase.Median() * 1e3, cost, cost / firstCost);
    }
}

}  // namespace

int main()
{
    std::vector<LoadCase> sameSize;
    for (std::size_t blocks : {10, 1000, 10000, 100000})
        sameSize.push_back(WriteCase(MakeShaderFileOfFixedSize(blocks), blocks, std::to_string(blocks)));
    std::vector<LoadCase> sameShape;
    for (std::size_t blocks : {1000, 10000, 100000}) {
        sameShape.push_back(WriteCase(MakeShaderFile(blocks, blocks * kLinesPerBlock), blocks,
                                      std::to_string(blocks) + "x" + std::to_string(kLinesPerBlock)));
    }

    const bool timed = TimeLoads(sameSize) && TimeLoads(sameShape);
    for (const auto* cases : {&sameSize, &sameShape}) {
        for (const LoadCase& loadCase : *cases)
            std::remove(loadCase.path.c_str());
    }
    if (!timed)
        return 1;

    std::printf("Files of the same size:\n");
    PrintTable(sameSize, false);
    std::printf("\nFiles of blocks of the same shape (%zu text lines each):\n", kLinesPerBlock);
    PrintTable(sameShape, true);
    return 0;
}
