// Writes each block of a shader file into a folder of its own, read by the project's
// own loader, so that a script can hand the blocks to a tool such as glslangValidator:
//   write_shader_blocks [--webgl2] FILE FOLDER
// A block goes to FOLDER/NAME.vert, .frag or .geom after its stage, a code block to
// FOLDER/NAME.glsl; with --webgl2, as the page hands it to WebGL 2 (WebGL2Rewrite.h).
// Exits with 1, after the loader's messages, when the file does not load.
#include "ShaderBlocks.h"
#include "WebGL2Rewrite.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const bool webGL2 = argc == 4 && std::strcmp(argv[1], "--webgl2") == 0;
    if (argc != 3 && !webGL2) {
        std::fprintf(stderr, "usage: write_shader_blocks [--webgl2] FILE FOLDER\n");
        return 2;
    }
    const char* file = argv[argc - 2];
    const std::string folder = argv[argc - 1];
    if (!GlShaderMgr::LoadShaderSource(file))
        return 1;
    const char* extensions[] = {".vert", ".frag", ".geom", ".glsl"};
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfos(); ++i) {
        const ShdrInfo& block = GlShaderMgr::GetShdrInfo(i);
        const std::string path = folder + "/" + block.name + extensions[block.shaderType];
        std::ofstream out(path, std::ios::binary);
        out << (webGL2 ? WebGL2Block(block.sourceCode) : block.sourceCode);
        if (!out) {
            std::fprintf(stderr, "write_shader_blocks: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
