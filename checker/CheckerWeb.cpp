// The checker in the browser: the page's editor checks the file it holds with the same
// check as skitterdrift-check, in a WebGL 2 context of the checker's own on the canvas the
// page gives the module, and runs every file through the rewrite for WebGL 2 before the
// program reads it. The module stays loaded between calls; so does its context.
#include "ShaderFileCheck.h"
#include "WebGL2Rewrite.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

// Checks the file at path in the module's file system and prints each problem through
// the module's printErr, with the path's last component as the file name; returns the
// exit code that skitterdrift-check would.
extern "C" EMSCRIPTEN_KEEPALIVE int CheckShaderFile(const char* path)
{
    static bool contextTried = false;
    static std::string noContext;
    if (!contextTried) {
        contextTried = true;
        StartCheckerContext(noContext);
    }
    const std::string fullPath = path;
    const std::string fileName = fullPath.substr(fullPath.find_last_of('/') + 1);
    if (!noContext.empty()) {
        std::fprintf(stderr, "skitterdrift-check: cannot check %s: no WebGL 2 context (%s)\n",
                     TerminalSafe(fileName).c_str(), TerminalSafe(noContext).c_str());
        return ExitCodeOf(CheckOutcome::kNoContext);
    }
    const CheckResult result = CheckFile(fullPath, PlatformCompiler{WebGL2Block, false});
    for (const Diagnostic& diagnostic : result.diagnostics)
        std::fprintf(stderr, "%s\n", FormatDiagnostic(fileName, diagnostic).c_str());
    std::fflush(stderr);
    return ExitCodeOf(result.outcome);
}

// Writes the file at inPath as WebGL 2 takes it to outPath (WebGL2Rewrite.h): 0, or 1
// when it cannot.
extern "C" EMSCRIPTEN_KEEPALIVE int RewriteShaderFileForWebGL2(const char* inPath, const char* outPath)
{
    return WriteWebGL2File(inPath, outPath) ? 0 : 1;
}
