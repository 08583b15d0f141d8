// What the loader and the compiler need of the registry beyond GlShaderMgr's own
// functions: registering the tokens of a begin line as they lie in the file, and
// changing the text of the block being read or the shader object of a compiled block.
#pragma once

#include "ShaderBlocks.h"

#include <cstddef>
#include <string_view>

namespace GlShaderMgr {

// The block at a position below NumShdrInfos(), to fill in.
ShdrInfo& MutableShdrInfo(std::size_t position);

// AllocateShdrInfo for the tokens of a begin line, which are lowered on a copy, and only
// when they are not a type name already.
bool RegisterBlock(std::string_view typeName, std::string_view blockName);

}  // namespace GlShaderMgr
