// skitterdrift-check: checks a Skitterdrift shader file as the program would read,
// compile and link it, without running the program, and prints each problem at its line
// of the file in the form that compilers print and editors read.
#include "ShaderFileCheck.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads the command line for at most one path, then starts an OpenGL context, runs CheckFile on
// the path and turns its outcome into the exit code. Help and version text go to standard output,
// while diagnostics and failures go to standard error.
const char kUsage[] =
    "Usage: skitterdrift-check [FILE]\n"
    "       skitterdrift-check --help | --version\n"
    "\n"
    "Checks a Skitterdrift shader file (by default Skitterdrift.glsl in the working\n"
    "directory) as the program reads, compiles and links it, in an OpenGL context of its\n"
    "own that shows no window. Each problem is printed on standard error as one line,\n"
    "  FILE:LINE:COLUMN: error: MESSAGE [BLOCK]\n"
    "with warnings as 'warning:', the line being the line of FILE; a problem of the\n"
    "link has no line. A problem in a block that the program does not compile is a\n"
    "warning, since the program would still run.\n"
    "\n"
    "Exit codes: 0 when the program would run with the file (warnings allowed), 1 when it\n"
    "has errors, 2 when it cannot be read or no OpenGL context can be had.\n";

}  // namespace

int main(int argc, char** argv)
{
    std::string path = "Skitterdrift.glsl";
    bool pathGiven = false;
    // Set by "--", after which an argument is a path even with a leading dash: "-- -x.glsl" checks
    // the file -x.glsl.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Arguments are taken in order, so "a.glsl --help" still prints the help, but "a.glsl
        // b.glsl --help" fails at b.glsl first.
        if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsEnded && argument == "--version") {
            std::printf("skitterdrift-check %s\n", SKITTERDRIFT_VERSION);
            return 0;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is too short to count as an option and becomes the path. A second path is
        // refused even after "--".
        if ((!optionsEnded && argument.size() > 1 && argument[0] == '-') || pathGiven) {
            std::fprintf(stderr, "skitterdrift-check: unexpected argument '%s'; 'skitterdrift-check --help' says more\n",
                         TerminalSafe(argument).c_str());
            return 2;
        }
        path = argument;
        pathGiven = true;
    }

    std::string why;
    // Comes before CheckFile, which compiles in this context; a bad command line has already
    // returned without making one.
    if (!StartCheckerContext(why)) {
        std::fprintf(stderr, "skitterdrift-check: cannot check %s: no OpenGL context (%s)\n",
                     TerminalSafe(path).c_str(), TerminalSafe(why).c_str());
        return ExitCodeOf(CheckOutcome::kNoContext);
    }
    const CheckResult result = CheckFile(path);
    for (const Diagnostic& diagnostic : result.diagnostics)
        std::fprintf(stderr, "%s\n", FormatDiagnostic(path, diagnostic).c_str());
    // The code follows the outcome, not the number of lines printed, since warnings alone still
    // allow 0.
    return ExitCodeOf(result.outcome);
}
