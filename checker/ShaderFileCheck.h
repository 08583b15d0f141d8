// The check of a shader file, as the program would read, compile and link it: the shader
// manager's loader and compiler, and the program's own set-up of the particle program,
// with every problem put at its line of the file.
#pragma once

#include "Diagnostics.h"

#include <string>
#include <string_view>
#include <vector>

enum class CheckOutcome {
    kRuns,        // the program would run with the file; warnings allowed
    kHasErrors,   // the loader, a compiler or the linker refuses something the program needs
    kUnreadable,  // the file cannot be read
    kNoContext,   // no OpenGL context to compile in
};

struct CheckResult {
    CheckOutcome outcome = CheckOutcome::kRuns;
    std::vector<Diagnostic> diagnostics;  // in the order found: the file's format, each block, the link
};

// The exit code of skitterdrift-check for an outcome: 0 runs, 1 errors, 2 cannot check.
int ExitCodeOf(CheckOutcome outcome);

// Makes the checker's context current, with OpenGL loaded, and checks that it offers what
// the program needs. False, with the reason in why, when no such context can be had.
bool StartCheckerContext(std::string& why);

// What the compiler of this platform takes: on the desktop every block as it is, of
// every type; in the browser, WebGL 2 takes each block rewritten (WebGL2Block) and has
// no geometry shaders.
struct PlatformCompiler {
    std::string (*textFor)(std::string_view blockText) = nullptr;  // null: the text as it is
    bool hasGeometryShaders = true;
};

// Checks the shader file at path with the current context: reads it with
// GlShaderMgr::LoadShaderSource into an empty registry, compiles every block that is not
// a code block as its type, links the program's two blocks with LinkParticleProgram,
// and checks the uniforms and inputs that the program hands the particle program. A
// problem in a block that the program does not compile is a warning, since the program
// would run all the same. Leaves the registry holding the file's blocks.
CheckResult CheckFile(const std::string& path, const PlatformCompiler& compiler = {});
