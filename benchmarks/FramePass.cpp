// The frame pass: one RenderFrame over all particles with the animation running,
// finished with glFinish and timed by the wall clock and, where the context has timer
// queries, on the GPU. The project's shader is measured beside a minimal shader of the
// same contract, which shows what the motion rule itself costs, and beside the driver
// copying the same bytes from one buffer to another, the floor for a pass that reads
// and writes the whole state. Its cost curve is the same pass over the first N
// particles, for N from a quarter of a million to all four million.
#include "Animation.h"
#include "Benchmarks.h"
#include "GlShaderMgr.h"
#include "Measure.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"
#include "Platform.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

const GLsizei kCurveParticles[] = {250000, 500000, 1000000, 2000000, 4000000};
// The two sizes whose cost per particle should agree if the pass is linear.
const std::size_t kCurveLinearFrom = 2;  // 1,000,000
const std::size_t kCurveLinearTo = 4;    // 4,000,000
const double kBytesMovedPerParticle = 2.0 * sizeof(ParticleRecord);  // read and written

// Builds the particle program from the Skitterdrift.glsl in folder and sets it up to
// advance the state with the cursor off centre; 0 when it did not link.
GLuint SetupRunningProgram(const std::string& folder)
{
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error) {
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

// The initial grid in a buffer of its own. Every timed frame reads the same state, the
// initial grid, put into the buffer it reads just before: the driver's work depends on
// where the particles are (those crowded into one tile are drawn by one of its
// threads), and the state would otherwise drift from frame to frame and program to
// program.
class GridCopy {
public:
    GridCopy()
    {
        glGenBuffers(1, &grid);
        glBindBuffer(GL_COPY_WRITE_BUFFER, grid);
        glBufferData(GL_COPY_WRITE_BUFFER, kStateBytes, nullptr, GL_STATIC_COPY);
        glBindBuffer(GL_COPY_READ_BUFFER, vboIds[0]);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, kStateBytes);
    }
    ~GridCopy() { glDeleteBuffers(1, &grid); }
    GridCopy(const GridCopy&) = delete;
    GridCopy& operator=(const GridCopy&) = delete;

    // Sends the copy of the grid's first bytes into buffer; glFinish waits for it.
    void Restore(GLuint buffer, GLsizeiptr bytes) const
    {
        glBindBuffer(GL_COPY_READ_BUFFER, grid);
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, bytes);
    }

private:
    GLuint grid = 0;
};

// Times what a pass sends to the driver on the GPU, with a GL_TIME_ELAPSED query,
// where the context has timer queries.
class GpuTimer {
public:
    explicit GpuTimer(bool available)
    {
        if (available)
            glGenQueries(1, &query);
    }
    ~GpuTimer()
    {
        if (query != 0)
            glDeleteQueries(1, &query);
    }
    GpuTimer(const GpuTimer&) = delete;
    GpuTimer& operator=(const GpuTimer&) = delete;

    // Runs pass and waits for it with glFinish; adds its GPU seconds to seconds where
    // they can be measured.
    void Time(const std::function<void()>& pass, std::vector<double>& seconds) const
    {
        if (query == 0) {
            pass();
            glFinish();
            return;
        }
        glBeginQuery(GL_TIME_ELAPSED, query);
        pass();
        glEndQuery(GL_TIME_ELAPSED);
        glFinish();
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
        seconds.push_back(static_cast<double>(nanoseconds) * 1e-9);
    }

private:
    GLuint query = 0;
};

// A case timed by the wall clock around pass and glFinish, and on the GPU into
// gpuSeconds.
TimedCase FinishedCase(std::function<void()> prepare, std::function<void()> pass,
                       const GpuTimer& timer, std::vector<double>& gpuSeconds)
{
    return TimedCase{std::move(prepare),
                     [pass = std::move(pass), &timer, &gpuSeconds] { timer.Time(pass, gpuSeconds); }};
}

// A case timed by the wall clock alone. The copies that bound the passes are timed so:
// a driver's timer queries need not see a copy at all (llvmpipe's read 0 to 0.1 ms for
// a copy of 80 MB that takes 11 ms).
TimedCase WallClockCase(std::function<void()> pass)
{
    return TimedCase{nullptr, [pass = std::move(pass)] {
                         pass();
                         glFinish();
                     }};
}

// Runs one untimed round, where first draws build driver code, then the timed rounds;
// the wall seconds by case, and the GPU seconds of the timed rounds in gpuSeconds.
std::vector<std::vector<double>> TakeWarmTurns(int rounds, const std::vector<TimedCase>& cases,
                                               std::vector<std::vector<double>>& gpuSeconds)
{
    TakeTurns(1, cases);
    for (std::vector<double>& seconds : gpuSeconds)
        seconds.clear();
    return TakeTurns(rounds, cases);
}

// RenderFrame's pass, running, over the first count vertices of buffer 0, captured
// into buffer 1.
void PassOverFirstVertices(GLsizei count)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(particleProgram);
    glBindVertexArray(vaoIds[0]);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, tfoIds[1]);
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, count);
    glEndTransformFeedback();
    glBindVertexArray(0);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}

// While it lives, memory freed in this process stays with the allocator. The driver
// takes its memory for each pass from the allocator and frees it after; glibc hands
// the top of its heap back to the system when that is freed, and how much it hands
// back depends on what ran before, so that the same pass took from none to 60,000
// page faults (almost a quarter of a gigabyte) on llvmpipe depending on the case
// before it, and the same pass measured in two benchmarks differed by up to 30%.
class FreedMemoryKept {
public:
    FreedMemoryKept() { KeepFreedMemory(true); }
    ~FreedMemoryKept() { KeepFreedMemory(false); }
    FreedMemoryKept(const FreedMemoryKept&) = delete;
    FreedMemoryKept& operator=(const FreedMemoryKept&) = delete;
};

bool ReportedNoError(const char* what)
{
    if (glGetError() == GL_NO_ERROR)
        return true;
    std::fprintf(stderr, "%s raised an OpenGL error\n", what);
    return false;
}

}  // namespace

bool BenchmarkFramePass(GLFWwindow* window, const BenchmarkSettings& settings)
{
    const GLuint projectProgram = SetupRunningProgram(settings.projectShaderDir);
    const GLuint minimalProgram = SetupRunningProgram(settings.minimalShaderDir);
    if (projectProgram == 0 || minimalProgram == 0)
        return false;
    const FreedMemoryKept kept;
    const GridCopy grid;
    const GpuTimer timer(settings.hasTimerQueries);
    std::vector<std::vector<double>> gpuSeconds(2);

    runAnimation = true;
    singleStep = false;
    const auto frameWith = [&](GLuint program, std::vector<double>& gpu) {
        return FinishedCase(
            [window, &grid, program] {
                glfwSwapBuffers(window);
                particleProgram = program;
                grid.Restore(vboIds[currentBuffer], kStateBytes);
                glFinish();
            },
            RenderFrame, timer, gpu);
    };
    const std::vector<TimedCase> cases = {
        frameWith(projectProgram, gpuSeconds[0]), frameWith(minimalProgram, gpuSeconds[1]),
        // The floor: the same copy, timed.
        WallClockCase([&grid] { grid.Restore(vboIds[currentBuffer], kStateBytes); })};
    // The first frame draws from the arrays: that is in the untimed round too.
    const auto seconds = TakeWarmTurns(settings.framePassRounds, cases, gpuSeconds);
    if (!ReportedNoError("the frame pass"))
        return false;

    PrintSection("frame-pass", "Frame pass: RenderFrame of " + std::to_string(kNumVertices) +
                                   " vertices, running, with glFinish; rounds: " +
                                   std::to_string(settings.framePassRounds));
    const char* const names[] = {"project shader", "minimal shader", "buffer copy of the same bytes"};
    for (std::size_t i = 0; i < 3; ++i)
        PrintFigure(names[i], "ms", Summarise(Scaled(seconds[i], 1e3)));
    if (settings.hasTimerQueries) {
        for (std::size_t i = 0; i < 2; ++i)
            PrintFigure(std::string(names[i]) + ", GPU", "ms", Summarise(Scaled(gpuSeconds[i], 1e3)));
    }
    // A frame's time swings by a fifth either way with the driver's threads, so a ratio
    // of two frames of one round says little: the ratio of the two medians is given,
    // with the range of the ratios round by round.
    PrintRatio("project/minimal", MedianRatio(seconds[0], seconds[1]), Bound::kAtMost, 1.10);
    PrintFigure("project/floor", "ratio", MedianRatio(seconds[0], seconds[2]));
    if (settings.hasTimerQueries) {
        PrintRatio("project/minimal, GPU", MedianRatio(gpuSeconds[0], gpuSeconds[1]), Bound::kAtMost,
                   1.10);
    }
    return true;
}

bool BenchmarkCostCurve(GLFWwindow* window, const BenchmarkSettings& settings)
{
    if (SetupRunningProgram(settings.projectShaderDir) == 0)
        return false;
    const FreedMemoryKept kept;
    const GridCopy grid;
    const GpuTimer timer(settings.hasTimerQueries);
    const std::size_t sizes = sizeof(kCurveParticles) / sizeof(kCurveParticles[0]);
    // Per size: the frame, then the copy of the same bytes; only frames have GPU times.
    std::vector<std::vector<double>> gpuSeconds(2 * sizes);
    std::vector<TimedCase> cases;
    for (std::size_t size = 0; size < sizes; ++size) {
        // The extra vertex comes first in the buffer and is drawn with the particles.
        const GLsizei vertices = kCurveParticles[size] + 1;
        const GLsizeiptr bytes = GLsizeiptr{vertices} * GLsizeiptr{sizeof(ParticleRecord)};
        cases.push_back(FinishedCase(
            [window, &grid, bytes] {
                glfwSwapBuffers(window);
                grid.Restore(vboIds[0], bytes);
                glFinish();
            },
            [vertices] { PassOverFirstVertices(vertices); }, timer, gpuSeconds[2 * size]));
        cases.push_back(WallClockCase([&grid, bytes] { grid.Restore(vboIds[0], bytes); }));
    }
    const auto seconds = TakeWarmTurns(settings.costCurveRounds, cases, gpuSeconds);
    if (!ReportedNoError("the cost curve"))
        return false;

    PrintSection("cost-curve", "Cost curve: the frame pass over the first N particles, running, "
                               "with glFinish; rounds: " +
                                   std::to_string(settings.costCurveRounds));
    // Each clock's figures; GPU ones are named so.
    struct Clock {
        const std::vector<std::vector<double>>* seconds;
        std::string suffix;
    };
    std::vector<Clock> clocks = {{&seconds, ""}};
    if (settings.hasTimerQueries)
        clocks.push_back({&gpuSeconds, ", GPU"});
    for (std::size_t size = 0; size < sizes; ++size) {
        const double particles = kCurveParticles[size];
        const double bytesMoved = (particles + 1.0) * kBytesMovedPerParticle;
        const std::string label = std::to_string(kCurveParticles[size]) + " particles";
        for (const Clock& clock : clocks) {
            const std::vector<double>& frame = (*clock.seconds)[2 * size];
            PrintFigure(label + clock.suffix, "ms", Summarise(Scaled(frame, 1e3)));
            PrintFigure(label + ", per particle" + clock.suffix, "ns",
                        Summarise(Scaled(frame, 1e9 / particles)));
            PrintFigure(label + ", bytes moved" + clock.suffix, "GB/s",
                        Summarise(Inverted(frame, bytesMoved / 1e9)));
        }
        PrintFigure(label + ", buffer copy", "GB/s",
                    Summarise(Inverted(seconds[2 * size + 1], bytesMoved / 1e9)));
    }
    const double particlesRatio = static_cast<double>(kCurveParticles[kCurveLinearFrom]) /
                                  static_cast<double>(kCurveParticles[kCurveLinearTo]);
    const std::string ratioLabel = "per particle, " +
                                   std::to_string(kCurveParticles[kCurveLinearTo]) + "/" +
                                   std::to_string(kCurveParticles[kCurveLinearFrom]);
    for (const Clock& clock : clocks) {
        const std::vector<double>& from = (*clock.seconds)[2 * kCurveLinearFrom];
        const std::vector<double>& to = (*clock.seconds)[2 * kCurveLinearTo];
        Spread spread = MedianRatio(to, from);
        spread = {spread.median * particlesRatio, spread.low * particlesRatio,
                  spread.high * particlesRatio};
        PrintRatio(ratioLabel + clock.suffix, spread, Bound::kWithin, 1.10);
    }
    return true;
}
