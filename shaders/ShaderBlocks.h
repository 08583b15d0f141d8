// GlShaderMgr without OpenGL: the process-wide registry of named GLSL blocks and the
// reader of block files. GlShaderMgr.h adds compiling on top; code that only loads and
// looks up blocks includes this header alone and links no OpenGL library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One registered shader block.
struct ShdrInfo {
    int32_t shaderType = 0;   // type code: 0 vertex, 1 fragment, 2 geometry, 3 code block
    std::string name;         // block name exactly as written in the file; case matters
    std::string sourceCode;   // the block's text, one newline after every line
    uint32_t shaderId = 0;    // compiled shader object; 0 until a compile succeeds
    // The line of its file on which the block's text begins, the one after its begin
    // line; counted as the loader's error lines count, from 1. Line n of the text, as a
    // compiler numbers it, is line firstLine + n - 1 of the file.
    long firstLine = 0;
};

namespace GlShaderMgr {

constexpr int32_t kCodeBlockType = 3;  // the type code of a code block, which is never compiled

// Registers a block under blockName. typeName is lowered in place (A to Z only) and
// must then be one of "vertexshader", "fragmentshader", "geometryshader", "codeblock".
// Prints the reason to standard error and returns false for an unknown type or a
// name that is already registered; the registry is then unchanged.
bool AllocateShdrInfo(std::string& typeName, const std::string& blockName);

// Position of the block called name (exact bytes), or NumShdrInfos() when there is none.
std::size_t FindShdrInfo(const std::string& name);

// Number of blocks registered so far, in registration order.
std::size_t NumShdrInfos();

// The block at a position below NumShdrInfos().
const ShdrInfo& GetShdrInfo(std::size_t position);

// Reads every block of a shader source file into the registry. Returns true when the
// whole file was read without error and held at least one block. Errors are printed
// with their line number; blocks registered before an error stay registered.
bool LoadShaderSource(const std::string& fileName);

// Forgets every block, so that each test, and each check of a checker that reads one
// file after another in one process, starts from an empty registry. Shader objects
// are not deleted. The program itself never calls this.
void ForgetAllBlocks();

}  // namespace GlShaderMgr
