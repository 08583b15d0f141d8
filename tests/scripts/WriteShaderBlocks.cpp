// Writes each block of a shader file into a folder of its own, read by the project's
// own loader, so that a script can hand the blocks to a tool such as glslangValidator:
//   write_shader_blocks FILE FOLDER
// A block goes to FOLDER/NAME.vert, .frag or .geom after its stage, a code block to
// FOLDER/NAME.glsl. Exits with 1, after the loader's messages, when the file does not load.
#include "ShaderBlocks.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_shader_blocks FILE FOLDER\n");
        return 2;
    }
    if (!GlShaderMgr::LoadShaderSource(argv[1]))
        return 1;
    const char* extensions[] = {".vert", ".frag", ".geom", ".glsl"};
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfos(); ++i) {
        const ShdrInfo& block = GlShaderMgr::GetShdrInfo(i);
        const std::string path = std::string(argv[2]) + "/" + block.name + extensions[block.shaderType];
        std::ofstream out(path, std::ios::binary);
        out << block.sourceCode;
        if (!out) {
            std::fprintf(stderr, "write_shader_blocks: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
