// The frame pass: one RenderFrame over all particles with the animation running,
// finished with glFinish and timed by the wall clock and, where the context has timer
// queries, on the GPU. The project's shader is measured beside a minimal shader of the
// same contract, which shows what the motion rule itself costs, and beside the driver
// copying the same bytes from one buffer to another, the floor for a pass that reads
// and writes the whole state. Its cost curve is the same pass over the first N
// particles, for N from a quarter of a million to all four million.
#include "Animation.h"
#include "Benchmarks.h"
#include "Cases.h"
#include "GlShaderMgr.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

namespace {

const GLsizei kCurveParticles[] = {250000, 500000, 1000000, 2000000, 4000000};
const std::int64_t kBytesMovedPerVertex = 2 * sizeof(ParticleRecord);  // read and written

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
    GlShaderMgr::ForgetAllBlocks();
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

// What the frame cases share: the window, the two programs, the initial grid and the
// timer query, which exists where the context has timer queries.
struct FrameResources {
    explicit FrameResources(GLFWwindow* window) : window(window) {}
    ~FrameResources()
    {
        if (query != 0)
            glDeleteQueries(1, &query);
    }
    FrameResources(const FrameResources&) = delete;
    FrameResources& operator=(const FrameResources&) = delete;

    GLFWwindow* window;
    GLuint projectProgram = 0;
    GLuint minimalProgram = 0;
    GridCopy grid;
    GLuint query = 0;
};

struct PassSeconds {
    double wall = 0.0;  // the pass and glFinish, by the wall clock
    double gpu = 0.0;   // what the timer query saw, where there is one
};

PassSeconds TimePass(const FrameResources& resources, const std::function<void()>& pass)
{
    PassSeconds seconds;
    const auto start = std::chrono::steady_clock::now();
    if (resources.query != 0)
        glBeginQuery(GL_TIME_ELAPSED, resources.query);
    pass();
    if (resources.query != 0)
        glEndQuery(GL_TIME_ELAPSED);
    glFinish();
    seconds.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (resources.query != 0) {
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(resources.query, GL_QUERY_RESULT, &nanoseconds);
        seconds.gpu = static_cast<double>(nanoseconds) * 1e-9;
    }
    return seconds;
}

// A case of pass over vertices vertices, prepare running untimed before each run and
// the first run of all untimed, where first draws build driver code. Its time is the
// GPU's, fed in as manual time, where the context has timer queries, and else the wall
// clock's; the wall clock's figures come as counters of their own beside the library's
// rates (items and bytes per second) of that time.
void AddFrameCase(const std::string& name, int repetitions,
                  const std::shared_ptr<FrameResources>& resources, std::function<void()> prepare,
                  std::function<void()> pass, GLsizei vertices)
{
    auto warmed = std::make_shared<bool>(false);
    AddCase(name, repetitions, [=](benchmark::State& state) {
        if (!*warmed) {
            prepare();
            TimePass(*resources, pass);
            *warmed = true;
        }
        double wallSeconds = 0.0;
        for (auto _ : state) {
            prepare();
            const PassSeconds seconds = TimePass(*resources, pass);
            wallSeconds += seconds.wall;
            state.SetIterationTime(resources->query != 0 ? seconds.gpu : seconds.wall);
        }
        if (glGetError() != GL_NO_ERROR) {
            FailCase(state, "the pass raised an OpenGL error");
            return;
        }
        // The extra vertex comes first in the buffer and is drawn with the particles.
        const double particles = vertices - 1;
        const double bytes = static_cast<double>(vertices * kBytesMovedPerVertex);
        const double wallPerRun = wallSeconds / static_cast<double>(state.iterations());
        state.counters["wall_ms"] = wallPerRun * 1e3;
        state.counters["wall_items_per_second"] = particles / wallPerRun;
        state.counters["wall_bytes_per_second"] = bytes / wallPerRun;
        state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(particles));
        state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    })->UseManualTime();
}

// The copy of the grid's first bytes into buffer, which bounds a pass over them. It is
// timed by the wall clock alone: a driver's timer queries need not see a copy at all
// (llvmpipe's read 0 to 0.1 ms for a copy of 80 MB that takes 11 ms).
void AddCopyCase(const std::string& name, int repetitions,
                 const std::shared_ptr<FrameResources>& resources, GLuint buffer, GLsizei vertices)
{
    const GLsizeiptr bytes = GLsizeiptr{vertices} * GLsizeiptr{sizeof(ParticleRecord)};
    AddWallClockCase(name, repetitions, nullptr,
                     [resources, buffer, bytes] {
                         resources->grid.Restore(buffer, bytes);
                         glFinish();
                         return glGetError() == GL_NO_ERROR;
                     },
                     vertices * kBytesMovedPerVertex);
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

}  // namespace

bool RegisterFramePasses(GLFWwindow* window, const BenchmarkSettings& settings)
{
    const auto resources = std::make_shared<FrameResources>(window);
    resources->projectProgram = SetupRunningProgram(settings.projectShaderDir);
    resources->minimalProgram = SetupRunningProgram(settings.minimalShaderDir);
    if (resources->projectProgram == 0 || resources->minimalProgram == 0) {
        std::fprintf(stderr, "the particle programs of the frame passes did not link\n");
        return false;
    }
    if (settings.hasTimerQueries)
        glGenQueries(1, &resources->query);
    runAnimation = true;
    singleStep = false;

    // Every frame starts from the initial grid, drawn from the arrays: the cost curve's
    // passes, run in between, leave another count captured in the buffers.
    const auto frameWith = [&resources](GLuint program) {
        return [resources, program] {
            glfwSwapBuffers(resources->window);
            particleProgram = program;
            drawFromArrays = true;
            resources->grid.Restore(vboIds[currentBuffer], kStateBytes);
            glFinish();
        };
    };
    const int repetitions = settings.frameRepetitions;
    AddFrameCase("frame-pass/project", repetitions, resources, frameWith(resources->projectProgram),
                 RenderFrame, kNumVertices);
    AddFrameCase("frame-pass/minimal", repetitions, resources, frameWith(resources->minimalProgram),
                 RenderFrame, kNumVertices);
    // The floor: the copy of the same bytes, which every frame's preparation makes too.
    AddCopyCase("frame-pass/copy", repetitions, resources, vboIds[0], kNumVertices);

    for (const GLsizei particles : kCurveParticles) {
        const GLsizei vertices = particles + 1;
        const GLsizeiptr bytes = GLsizeiptr{vertices} * GLsizeiptr{sizeof(ParticleRecord)};
        const std::string size = std::to_string(particles);
        AddFrameCase(
            "cost-curve/frame/" + size, repetitions, resources,
            [resources, bytes] {
                glfwSwapBuffers(resources->window);
                particleProgram = resources->projectProgram;
                resources->grid.Restore(vboIds[0], bytes);
                glFinish();
            },
            [vertices] { PassOverFirstVertices(vertices); }, vertices);
        AddCopyCase("cost-curve/copy/" + size, repetitions, resources, vboIds[0], vertices);
    }
    return true;
}
