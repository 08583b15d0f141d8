// The frame pass: one RenderFrame over all particles with the animation running,
// finished with glFinish. The project's shader is measured beside a minimal shader of
// the same contract, which shows what the motion rule itself costs, and beside the
// driver copying the same bytes from one buffer to another, the floor for a pass that
// reads and writes the whole state.
#include "Animation.h"
#include "Benchmarks.h"
#include "GlShaderMgr.h"
#include "Measure.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"

#include <unistd.h>

#include <cstdio>

namespace {

// Builds the particle program from the Skitterdrift.glsl in folder and sets it up to
// advance the state with the cursor off centre; 0 when it did not link.
GLuint SetupRunningProgram(const std::string& folder)
{
    if (chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", folder.c_str());
        return 0;
    }
    GlShaderMgr::ResetRegistryForTesting();
    SetupParticleProgram();
    GLint linked = GL_FALSE;
    glGetProgramiv(particleProgram, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        return 0;
    glUniform1i(runSimLocation, 1);
    glUniform2f(mousePosLocation, 0.3f, -0.2f);
    return particleProgram;
}

}  // namespace

bool BenchmarkFramePass(GLFWwindow* window, const BenchmarkSettings& settings)
{
    const GLuint projectProgram = SetupRunningProgram(settings.projectShaderDir);
    const GLuint minimalProgram = SetupRunningProgram(settings.minimalShaderDir);
    if (projectProgram == 0 || minimalProgram == 0)
        return false;

    // Every timed frame reads the same state, the initial grid, put into the buffer it
    // reads just before: the driver's work depends on where the particles are (those
    // crowded into one tile are drawn by one of its threads), and the state would
    // otherwise drift from frame to frame and program to program.
    GLuint grid = 0;
    glGenBuffers(1, &grid);
    glBindBuffer(GL_COPY_WRITE_BUFFER, grid);
    glBufferData(GL_COPY_WRITE_BUFFER, kStateBytes, nullptr, GL_STATIC_COPY);
    glBindBuffer(GL_COPY_READ_BUFFER, vboIds[0]);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, kStateBytes);
    const auto restoreGrid = [grid] {
        glBindBuffer(GL_COPY_READ_BUFFER, grid);
        glBindBuffer(GL_COPY_WRITE_BUFFER, vboIds[currentBuffer]);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, kStateBytes);
        glFinish();
    };

    runAnimation = true;
    singleStep = false;
    const auto frameWith = [window, restoreGrid](GLuint program) {
        return TimedCase{[window, restoreGrid, program] {
                             glfwSwapBuffers(window);
                             particleProgram = program;
                             restoreGrid();
                         },
                         [] {
                             RenderFrame();
                             glFinish();
                         }};
    };
    // The floor: the same copy, timed.
    const TimedCase copyBuffers{nullptr, restoreGrid};
    const std::vector<TimedCase> cases = {frameWith(projectProgram), frameWith(minimalProgram),
                                          copyBuffers};
    // The first frame draws from the arrays and each program's first draw may build
    // driver code: one untimed round.
    TakeTurns(1, cases);
    const auto seconds = TakeTurns(settings.framePassRounds, cases);
    glDeleteBuffers(1, &grid);
    if (glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "the frame pass raised an OpenGL error\n");
        return false;
    }

    PrintSection("Frame pass: RenderFrame of " + std::to_string(kNumVertices) +
                 " vertices, running, with glFinish; rounds: " +
                 std::to_string(settings.framePassRounds));
    PrintFigure("project shader", "ms", Summarise(Scaled(seconds[0], 1e3)));
    PrintFigure("minimal shader", "ms", Summarise(Scaled(seconds[1], 1e3)));
    PrintFigure("buffer copy of the same bytes", "ms", Summarise(Scaled(seconds[2], 1e3)));
    // A frame's time swings by a fifth either way with the driver's threads, so a ratio
    // of two frames of one round says little: the ratio of the two medians is given,
    // with the range of the ratios round by round.
    const auto medianRatio = [&seconds](std::size_t numerator, std::size_t denominator) {
        Spread spread = Summarise(Ratios(seconds[numerator], seconds[denominator]));
        spread.median = Summarise(seconds[numerator]).median / Summarise(seconds[denominator]).median;
        return spread;
    };
    PrintRatio("project/minimal", medianRatio(0, 1), Bound::kAtMost, 1.10);
    PrintFigure("project/floor", "ratio", medianRatio(0, 2));
    return true;
}
