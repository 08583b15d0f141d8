// Animation control: the frame pass that draws and advances the particles, and the
// keyboard and cursor handlers that steer it.
#include "Animation.h"

#include "CursorMapping.h"
#include "DriverErrors.h"
#include "GraphicsPlatform.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"
#include "Startup.h"

// Each frame reads the particle state from one buffer and captures the next state into the other,
// and the two trade places only while runAnimation is true. KeyCallback changes these variables
// and RenderFrame acts on them at its next call. Every change of runAnimation is followed by
// SetRunSim, because the shader sees only its uniform. The uniform calls here need the particle
// program to be current.
bool runAnimation = false;
bool singleStep = false;
bool drawFromArrays = true;
int currentBuffer = 0;

namespace {

// Keeps the shader's "RunSim" equal to runAnimation.
void SetRunSim()
{
    glUniform1i(runSimLocation, runAnimation ? 1 : 0);
}

}  // namespace

void RenderFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(particleProgram);
    glBindVertexArray(vaoIds[currentBuffer]);
    CheckForOpenGLErrors();

    // With currentBuffer 0, vertices come from vboIds[0] and the capture goes into vboIds[1], so
    // no buffer is read and written in one pass.
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, tfoIds[1 - currentBuffer]);
    glBeginTransformFeedback(GL_POINTS);
    CheckForOpenGLErrors();
    if (drawFromArrays) {
        glDrawArrays(GL_POINTS, 0, kNumVertices);
        // While paused nothing swaps, so the source is still the uploaded buffer, which no capture
        // filled. A running frame clears the flag, since its capture becomes the next source.
        drawFromArrays = !runAnimation;
    } else {
        DrawCapturedParticles(tfoIds[currentBuffer]);
    }
    glEndTransformFeedback();
    CheckForOpenGLErrors();

    if (runAnimation) {
        currentBuffer = 1 - currentBuffer;
        // singleStep stays true after the pause, so the next Space resumes running.
        if (singleStep) {
            runAnimation = false;
            SetRunSim();
        }
    }
    CheckForOpenGLErrors();
    glBindVertexArray(0);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    CheckForOpenGLErrors();
}

void KeyCallback(GLFWwindow* window, int key, int, int action, int)
{
    // Key repeats pass this test, so holding S keeps stepping.
    if (action == GLFW_RELEASE)
        return;
    switch (key) {
    case GLFW_KEY_ESCAPE:
    case GLFW_KEY_X:
        glfwSetWindowShouldClose(window, 1);
        break;
    case GLFW_KEY_SPACE:
        if (singleStep) {
            singleStep = false;
            runAnimation = true;
        } else {
            runAnimation = !runAnimation;
        }
        SetRunSim();
        break;
    case GLFW_KEY_S:
        singleStep = true;
        runAnimation = true;
        SetRunSim();
        break;
    case GLFW_KEY_R:
        singleStep = false;
        runAnimation = false;
        drawFromArrays = true;
        // The upload below fills buffer 0, so that must be the next source.
        currentBuffer = 0;
        FillInitialParticles();
        FinishResetUpload();
        SetRunSim();
        break;
    default:
        break;
    }
}

void CursorPosCallback(GLFWwindow*, double x, double y)
{
    const NdcPoint ndc = CursorToNdc(x, y, windowWidth, windowHeight, windowScreenWidth, windowScreenHeight);
    glUniform2f(mousePosLocation, ndc.x, ndc.y);
}
