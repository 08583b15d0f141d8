// Writes broken copies of a shader file for tests that compare the checker's lines on
// two platforms, read by the project's own loader:
//   write_typo_files FILE FOLDER
// FOLDER/typo-in-NAME.glsl for each block that is not a code block, with the line
// "float brokenOnPurpose = undeclaredName;" put in as the last line of its text, and
// FOLDER/missing-end.glsl without the file's last #endglsl line. Exits with 1, after the
// loader's messages, when the file does not load.
#include "ShaderBlocks.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool Write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_typo_files FILE FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2];
    if (!GlShaderMgr::LoadShaderSource(argv[1]))
        return 1;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfos(); ++i) {
        const ShdrInfo& block = GlShaderMgr::GetShdrInfo(i);
        if (block.shaderType == GlShaderMgr::kCodeBlockType)
            continue;
        // The line after the block's text is its end line; the typo goes in before it.
        const long endLine = block.firstLine + static_cast<long>(std::count(block.sourceCode.begin(), block.sourceCode.end(), '\n'));
        std::size_t at = 0;
        for (long line = 1; line < endLine && at != std::string::npos; ++line)
            at = text.find('\n', at) + 1;
        std::string broken = text;
        broken.insert(at, "float brokenOnPurpose = undeclaredName;\n");
        if (!Write(folder + "/typo-in-" + block.name + ".glsl", broken))
            return 1;
    }
    std::string withoutEnd = text;
    withoutEnd.erase(withoutEnd.rfind("#endglsl"));
    return Write(folder + "/missing-end.glsl", withoutEnd) ? 0 : 1;
}
