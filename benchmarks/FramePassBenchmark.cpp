// Time of one frame pass over all particles with the real shader file against the same
// pass with a minimal shader that only passes the state through. Needs an X display
// (run it under scripts/with-virtual-display where there is none).
#include "Animation.h"
#include "GlShaderMgr.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"
#include "Startup.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int kFrames = 11;  // timed advancing frames per shader; the median is reported

// Passes every particle through unchanged, in one colour.
const char kMinimalShaderFile[] = R"(#beginglsl vertexshader vs1_SKD
#version 130
#extension GL_ARB_explicit_attrib_location : require
layout(location = 0) in vec2 inPos;
layout(location = 1) in vec2 inVel;
layout(location = 2) in int inVertID;
uniform int RunSim;
uniform vec2 mousePos;
uniform int ParticlePointSize;
out float posX;
out float posY;
out float velX;
out float velY;
flat out int vertID;
void main()
{
    posX = inPos.x;
    posY = inPos.y;
    velX = inVel.x;
    velY = inVel.y;
    vertID = inVertID;
    gl_Position = vec4(inPos, 0.0, 1.0);
    gl_PointSize = float(ParticlePointSize);
}
#endglsl
#beginglsl fragmentshader fragmentShader_ColorOnly
#version 130
out vec4 fragColor;
void main()
{
    fragColor = vec4(1.0);
}
#endglsl
)";

// Sets up the particle program from the shader file in the working directory, ready to
// advance the state with the cursor off centre; returns it.
GLuint SetupRunningProgram()
{
    GlShaderMgr::ResetRegistryForTesting();
    SetupParticleProgram();
    glUniform1i(runSimLocation, 1);
    glUniform2f(mousePosLocation, 0.3f, -0.2f);
    return particleProgram;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    GLFWwindow* window = CreateMainWindow();
    if (window == nullptr || !StartOpenGL(window))
        return 1;
    SetupWindowState(window);
    SetupParticleBuffers();

    const GLuint realProgram = SetupRunningProgram();
    char scratch[] = "/tmp/skitterdrift-bench-XXXXXX";
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0)
        return 1;
    std::ofstream("Skitterdrift.glsl") << kMinimalShaderFile;
    const GLuint minimalProgram = SetupRunningProgram();
    std::remove("Skitterdrift.glsl");
    rmdir(scratch);

    // The two programs take turns, frame by frame, so that a change in the machine's
    // load hits both alike. The first frame draws from the arrays; it is not timed.
    runAnimation = true;
    RenderFrame();
    glFinish();
    const GLuint programs[2] = {realProgram, minimalProgram};
    std::vector<double> seconds[2];
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int which = 0; which < 2; ++which) {
            particleProgram = programs[which];
            const auto start = std::chrono::steady_clock::now();
            RenderFrame();
            glFinish();
            seconds[which].push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            glfwSwapBuffers(window);
        }
    }

    const double real = Median(seconds[0]);
    const double minimal = Median(seconds[1]);
    std::printf("median frame pass, real shader:    %8.1f ms\n", real * 1e3);
    std::printf("median frame pass, minimal shader: %8.1f ms\n", minimal * 1e3);
    std::printf("real over minimal: %.2f\n", real / minimal);
    glfwTerminate();
    return 0;
}
